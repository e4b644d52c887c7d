#!/usr/bin/env bash
# Sets everything up and runs the client on the bundled demo content.
#   scripts/run-demo.sh [gameclient options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
exec build/default/app/gameclient "$@"
