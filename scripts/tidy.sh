#!/usr/bin/env bash
# Lints src/, bench/ and fuzz/ with clang-tidy and the project's .clang-tidy; fails on any finding.
#   usage: scripts/tidy.sh [JOBS]
# Takes about a quarter of an hour on four cores. The whole report goes to build/release/clang-tidy.log.
set -euo pipefail
source "$(dirname "$0")/common.sh"
jobs=${1:-$(nproc)}

install_missing build tidy
cd "$root"
# The build makes the generated headers that the sources include.
cmake --preset release --log-level=WARNING -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build --preset release
log=build/release/clang-tidy.log
status=0
run-clang-tidy-19 -p build/release -j "$jobs" -quiet "$root/(src|bench|fuzz)/" >"$log" 2>&1 || status=$?
findings=$(grep -E '^/.*: (error|warning): ' "$log" | sort -u || true)
if [[ -n $findings ]]; then
  echo "$findings"
  echo "$(wc -l <<<"$findings") findings; see $log"
fi
exit "$status"
