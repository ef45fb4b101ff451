#!/usr/bin/env bash
# Fuzzes one format, carrying on from earlier runs.   usage: fuzz/run.sh FORMAT [SECONDS]
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
source "$root/fuzz/formats.sh"
format=${1:?usage: fuzz/run.sh FORMAT [SECONDS]}
seconds=${2:-300}

out=$root/build/fuzz
inputs=$out/inputs/$format
mkdir -p "$inputs" "$out/findings"

# Runs of several formats at once take turns to build and to write the seeds.
(
  flock 9
  install_missing build fuzz
  build fuzz fuzzers
  XDG_CACHE_HOME=$out "$out/fuzz/fuzz-seeds" "$out/inputs"
) 9>"$out/.prepare-lock"

corpus=${QEB_CORPUS:-$root/../shared/corpus}
if [[ -d $corpus ]]; then
  find "$corpus" -size -128k -regextype egrep -iregex ".*\.($(extensions_of "$format"))" -exec cp -f -t "$inputs" {} +
fi

# The targets write every input to a file, so they work in memory, in a folder that outlives a crash only until the
# script ends.
scratch=$(mktemp -d /dev/shm/qeb-fuzz-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
TMPDIR=$scratch QEB_FUZZ_FORMAT=$format "$out/fuzz/$(target_of "$format")" "$inputs" -max_total_time="$seconds" \
  -timeout=20 -malloc_limit_mb=1024 -entropic_scale_per_exec_time=1 -dict="$root/fuzz/extremes.dict" \
  -artifact_prefix="$out/findings/$format-" -print_final_stats=1
