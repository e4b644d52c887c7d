#!/usr/bin/env bash
# Sets everything up and runs the client on the bundled demo content; builds
# only the client (not the tests or the benchmarks).
#   scripts/run-demo.sh [gameclient options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default gameclient
exec build/default/app/gameclient "$@"
