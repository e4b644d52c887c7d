#!/bin/sh
# Runs main.lua against the demo game headless and leaves ui.png and view.png
# in OUT (default: ./headless-ui-out).
#   examples/headless-ui/run.sh [BUILD_DIR] [OUT]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/default}
out=$(mkdir -p "${2:-headless-ui-out}" && cd "${2:-headless-ui-out}" && pwd)
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
cp -rL "$build/demo/." "$game/"
{ printf 'OUT_DIR = "%s"\n' "$out"; cat "$here/main.lua"; } > "$game/luaScript/main.lua"
"$build/app/gameclient" --writable "$game/.writable" --frames 600 "$game" | tee "$out/log.txt"
! grep -q "\[check\] FAILED" "$out/log.txt"
