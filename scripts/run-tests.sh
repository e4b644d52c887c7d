#!/usr/bin/env bash
# Sets everything up and runs the whole test suite.
#   scripts/run-tests.sh [preset] [extra ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
PRESET="${1:-default}"
shift || true
scripts/setup.sh "$PRESET"
ctest --preset "$PRESET" -j "$(nproc)" "$@"
