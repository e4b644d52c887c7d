#pragma once
// Script export of UtilityZip. It lives in core, not beside the class: the
// zip target sits below the binding layer. Bytes cross as Lua strings.

struct lua_State;

void RegisterUtilityZip(lua_State* L);
