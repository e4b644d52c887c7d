#pragma once
// Lookup of a global by dotted name ("HandleEvent", "sdk_callback.OnLoginSuc"),
// resolved from the global table through nested tables, keeping "not found"
// and "not a function" apart.

#include "script/Lua.h"

#include <string>
#include <string_view>

namespace script {

enum class Lookup {
    Found,        // a function is pushed
    NotFound,     // nothing pushed: a part is missing or not a table
    NotFunction,  // the value is pushed, but it cannot be called
    Failed,       // a metamethod raised an error; nothing pushed, see *error
};

// Pushes the value at the dotted name. Plain tables are read raw; a table
// with an __index metamethod is asked through it, in protected mode. Needs
// 4 free stack slots. With keepChain the tables passed on the way stay below
// the value (for callers that reset the stack anyway); otherwise exactly the
// value is pushed.
Lookup PushByName(lua_State* L, std::string_view dotted, std::string* error = nullptr, bool keepChain = false);

// The same with the name already split: the parts are strings held in the
// table at stack index keyTable (absolute) under keyRefs (see NameKeyCache),
// which saves hashing them again.
Lookup PushByKeys(lua_State* L, int keyTable, const int* keyRefs, size_t count, std::string* error = nullptr,
                  bool keepChain = false);

// The common case of PushByKeys with keepChain in the fewest calls into the
// interpreter: each part found raw, the last one a function. False, with the
// stack as it was, for anything else (a part missing raw, which a metatable
// may still serve; a callable object): PushByKeys then gives the outcome.
// Needs count + 1 free stack slots.
bool PushRawChain(lua_State* L, int keyTable, const int* keyRefs, size_t count);

}  // namespace script
