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
# The tools beside it: the bundle packer packs and checks a bundle, the
# reference generator writes the client's script API.
"$TMP/prefix/bin/gamebundle" pack "$SRC/demo/bundles/ui_trans" "$TMP/ui_trans.ab" > "$TMP/bundle.log" 2>&1 ||
  { cat "$TMP/bundle.log"; exit 1; }
"$TMP/prefix/bin/gamebundle" check "$TMP/ui_trans.ab" >> "$TMP/bundle.log" 2>&1 || { cat "$TMP/bundle.log"; exit 1; }
"$TMP/prefix/bin/script_api_tool" > "$TMP/api.md"
grep -q "^## CLuaManager" "$TMP/api.md" || { echo "script_api_tool wrote no CLuaManager" >&2; exit 1; }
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
# The host's own class is in the reference the host writes.
"$TMP/build/host" --script-api "$TMP/host-api.md"
grep -q "^## HostGreeting" "$TMP/host-api.md" || { echo "the host's reference lacks HostGreeting" >&2; exit 1; }
grep -q "^## CLuaManager" "$TMP/host-api.md" || { echo "the host's reference lacks CLuaManager" >&2; exit 1; }
# The README's embedding snippet, as written (its CMake lines and its C++
# lines), with a CMyThing of our own behind RegisterCMyThing.
python3 - "$SRC/README.md" "$TMP/readme" <<'PY'
import os, sys
text = open(sys.argv[1], encoding="utf-8").read()
section = text[text.index("## Embedding the client"):]
block, started = [], False
for line in section.splitlines():
    if line.startswith("    ") or (started and not line):
        started = True
        block.append(line[4:])
    elif started:
        break
cmake = [l for l in block if l.startswith(("find_package", "target_link_libraries"))]
cpp = block[block.index(next(l for l in block if l.startswith("#include"))):]
os.makedirs(sys.argv[2])
with open(os.path.join(sys.argv[2], "CMakeLists.txt"), "w") as f:
    f.write("cmake_minimum_required(VERSION 3.25)\nproject(readme_host LANGUAGES C CXX)\n"
            "set(CMAKE_CXX_STANDARD 20)\nset(CMAKE_CXX_STANDARD_REQUIRED ON)\n")
    f.write(cmake[0] + "\nadd_executable(host main.cpp mything.cpp)\n" + cmake[1] + "\n")
with open(os.path.join(sys.argv[2], "main.cpp"), "w") as f:
    f.write("\n".join(cpp) + "\n")
PY
cat > "$TMP/readme/mything.cpp" <<'CPP'
#include "script/Class.h"
#include "system/core/log/DB.h"
struct CMyThing {
    static int Answer() { return 42; }
};
void RegisterCMyThing(lua_State* L) { script::Class<CMyThing>(L, "CMyThing").StaticMethod("Answer", &CMyThing::Answer); }
CPP
cmake -S "$TMP/readme" -B "$TMP/readme/build" -G Ninja -DCMAKE_PREFIX_PATH="$TMP/prefix" -DCMAKE_CXX_FLAGS="-Werror" \
      > "$TMP/readme.log" || { cat "$TMP/readme.log"; exit 1; }
cmake --build "$TMP/readme/build" >> "$TMP/readme.log" || { cat "$TMP/readme.log"; cat "$TMP/readme/main.cpp"; exit 1; }
cat > "$TMP/game/luaScript/main.lua" <<'LUA'
function main() DB.Log("the answer is " .. CMyThing.Answer()) CLuaManager.getInstance():QuitGame() end
LUA
(cd "$TMP" && ./readme/build/host game --fps 240 --frames 60 > readme-run.log) || { cat "$TMP/readme-run.log"; exit 1; }
grep -q "the answer is 42" "$TMP/readme-run.log" || { cat "$TMP/readme-run.log"; exit 1; }
echo "install_test: ok"
