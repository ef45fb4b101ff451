#!/usr/bin/env bash
# Formats the sources, or only reports those that are not.   usage: scripts/format.sh [--check]
set -euo pipefail
source "$(dirname "$0")/common.sh"

mode=(-i)
[[ ${1:-} != --check ]] || mode=(--dry-run --Werror)
cd "$root"
git ls-files -z '*.cpp' '*.h' | xargs -0 -n 32 -P "$(nproc)" clang-format-19 "${mode[@]}"
