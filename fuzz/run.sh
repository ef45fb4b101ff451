#!/usr/bin/env bash
# Fuzzes one format, carrying on from earlier runs.   usage: fuzz/run.sh FORMAT [SECONDS]
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
format=${1:?usage: fuzz/run.sh FORMAT [SECONDS]}
seconds=${2:-300}

install_missing build fuzz
build fuzz fuzzers

out=$root/build/fuzz
inputs=$out/inputs/$format
mkdir -p "$inputs" "$out/findings"
"$out/fuzz/fuzz-seeds" "$out/inputs"

target=fuzz-readers
extensions=$format
case $format in
  index | normals | decomposition | project | preferences | camera-path) target=fuzz-saved-files ;;
  xyz) extensions='xyz|pts|txt' ;;
  step) extensions='step|stp' ;;
  image) extensions='png|jpg|bmp' ;;
esac

corpus=${QEB_CORPUS:-$root/../shared/corpus}
if [[ -d $corpus ]]; then
  find "$corpus" -size -128k -regextype egrep -iregex ".*\.($extensions)" -exec cp -f -t "$inputs" {} +
fi

# The targets write every input to a file, so they work in memory.
TMPDIR=/dev/shm QEB_FUZZ_FORMAT=$format exec "$out/fuzz/$target" "$inputs" -max_total_time="$seconds" -timeout=20 \
  -malloc_limit_mb=1024 -entropic_scale_per_exec_time=1 -dict="$root/fuzz/extremes.dict" \
  -artifact_prefix="$out/findings/$format-" -print_final_stats=1
