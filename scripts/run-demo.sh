#!/usr/bin/env bash
# Sets up what the client needs and runs it on the bundled demo content;
# installs and builds only the client (scripts/run-tests.sh adds the rest).
#   scripts/run-demo.sh [gameclient options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --client default gameclient
exec build/default/app/gameclient "$@"
