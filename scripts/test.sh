#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests.   usage: scripts/test.sh [release|asan|tsan]
set -euo pipefail
source "$(dirname "$0")/common.sh"
preset=${1:-release}

install_missing build run test
build "$preset"
cd "$root"
ctest --preset "$preset" --parallel "$(nproc)"
