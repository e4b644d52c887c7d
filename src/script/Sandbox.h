#pragma once
// What downloaded scripts get of LuaJIT's libraries beyond what the binder
// itself checks. A script must not be able to crash the client or change a
// bound class for every other script, and LuaJIT gives it one-line ways to
// do both that no check of ours can catch, so the client's state is confined:
//
//   ffi                    gone (it reads and writes any address)
//   debug.getupvalue,      as in Lua 5.1: nothing for C functions (LuaJIT
//   debug.setupvalue       lets a script swap, say, coroutine.wrap's thread
//                          for a number, and the next call crashes)
//   debug.setlocal         refused on the frame of a C function (table.sort
//                          reads its table back from that slot)
//   debug.getmetatable     honours __metatable, like getmetatable
//   debug.setmetatable     refuses a protected metatable, like setmetatable
//   debug.getregistry      gone (it hands out every metatable of the binder)
//   coroutine.resume,      count how deep coroutines are resumed inside one
//   coroutine.wrap         another and refuse past the limit (see
//                          CoroutineNesting.h); otherwise as LuaJIT's
//   os.execute, os.exit,   gone (downloaded code starts no process and
//   os.remove, os.rename,  loads no native library)
//   os.tmpname, io.popen,
//   io.tmpfile,
//   package.loadlib
//   io.open, io.lines,     refuse a file name outside the folders given
//   io.input, io.output,   (after resolving "..", and links as far as the
//   loadfile, dofile       path exists); a development build may ask for
//                          the full libraries instead
//
// Besides, a call from C++ into the state is stopped with a script error
// when it runs past a time limit (CallbackWatch.h), and the state's memory
// is capped (MemoryBudget.h); LuaServer applies both.
//
// Everything else of the standard libraries stays as it is: traceback,
// getinfo, getlocal, hooks, and upvalues and locals of Lua functions.

#include <cstddef>
#include <string>
#include <vector>

#include "script/Lua.h"

namespace script {

struct SandboxOptions {
    // Keeps the operating-system and file functions whole (development only).
    bool fullLibraries = false;
    // The folders scripts may open files in; none means no file at all.
    std::vector<std::string> fileRoots;
    // Seconds a call into the state may run before it is stopped; 0 for no
    // limit (which also keeps the JIT: see CallbackWatch.h).
    double callbackSeconds = 10;
    // Bytes the state may hold; 0 for no limit.
    size_t memoryBytes = size_t{1} << 30;
};

// Applies the above to a state opened with luaL_openlibs.
void ConfineLibraries(lua_State* L, const SandboxOptions& options = {});

}  // namespace script
