#!/usr/bin/env bash
# Runs the kept cases and fresh seeds of every format once through its target.   usage: fuzz/replay.sh FOLDER
# FOLDER holds the targets and fuzz-seeds of a build without the fuzzer.
set -euo pipefail
shopt -s nullglob
here=$(cd "$(dirname "$0")" && pwd)
source "$here/formats.sh"
targets=${1:?usage: fuzz/replay.sh FOLDER}

seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
XDG_CACHE_HOME=$seeds "$targets/fuzz-seeds" "$seeds/inputs"

for folder in "$seeds"/inputs/* "$here"/cases/*; do
  format=$(basename "$folder")
  echo "$format:"
  QEB_FUZZ_FORMAT=$format "$targets/$(target_of "$format")" "$folder" 2>&1
done
