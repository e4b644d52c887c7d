#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds a host program against
# the installed package alone (find_package(gameclient), -Werror off, its own
# flags), and runs it on a game whose script calls the host's own class.
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
BUILD=$1 SRC=$2 VERSION=$3
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
cmake --install "$BUILD" --prefix "$TMP/prefix" > "$TMP/install.log"
test -f "$TMP/prefix/include/gameclient/client/GameClient.h"
test -f "$TMP/prefix/include/gameclient/system/lua/CLuaManager.h"
test -x "$TMP/prefix/bin/gameclient"
cmake -S "$SRC/tests/install/consumer" -B "$TMP/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_PREFIX_PATH="$TMP/prefix" -DCMAKE_CXX_FLAGS="-Werror" > "$TMP/configure.log"
cmake --build "$TMP/build" > "$TMP/build.log" || { cat "$TMP/build.log"; exit 1; }
if grep -q -- "-Wpedantic" "$TMP/build/build.ninja"; then
  echo "the project's warning flags reached the host program" >&2; exit 1
fi
out=$("$TMP/build/host" --version)
[[ "$out" == "gameclient $VERSION" ]] || { echo "version: $out" >&2; exit 1; }
cp -r "$SRC/examples/first-game" "$TMP/game"
cat > "$TMP/game/luaScript/main.lua" <<'LUA'
function main() HostGreeting.Say("the scripts") CLuaManager.getInstance():QuitGame() end
LUA
(cd "$TMP" && ./build/host game --fps 240 --frames 60 > run.log) || { cat "$TMP/run.log"; exit 1; }
grep -q "host says hello to the scripts" "$TMP/run.log" || { cat "$TMP/run.log"; exit 1; }
echo "install_test: ok"
