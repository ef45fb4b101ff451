#!/usr/bin/env bash
# Installs what is missing, builds QEB and starts it.   usage: scripts/run.sh [FILE]
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_missing build run
build release qeb
exec "$root/build/release/qeb" "$@"
