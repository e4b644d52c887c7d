#pragma once
// The program's own export list: one registration entry per exported class,
// in a fixed order (core, Lua bridge, server connection, assets, UI, launcher,
// world, effects, platform, tools). The Lua state manager receives it through
// CLuaManagerServices (see SystemHooks.cpp); the binding layer adds its own
// engine lists in front.
//
// Adding a class: write `void Register<Class>(lua_State*)` in its X_lua.cpp
// (at global scope), then add ONE line at its place in BindCustom.cpp:
//     GAME_EXPORT(CByteBuffer);
// The macro declares the function and appends the entry.

#include "script/BindList.h"

//
// A program that embeds the client adds its own classes without editing this
// list: before the Lua state is built (before gameclient::RunClient), call
//     BindCustom::AddExport("CMyThing", &RegisterCMyThing);
// Added entries follow the program's own, in the order added; adding the
// same name again replaces the earlier entry.
class BindCustom {
public:
    // Built anew on each call.
    static script::BindList GetBindList();
    // The UI toolkit's own classes, a part of that list (in its UI section).
    static script::BindList GetToolkitBindList();
    static void AddExport(const char* name, script::BindFunction fn);
    // Forgets the added entries (tests).
    static void ClearAddedExports();
};
