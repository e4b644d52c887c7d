#pragma once
// Script export of CDataPackage: its constructor, its seven header fields and,
// through the base, every CByteBuffer operation. Register CByteBuffer first.

struct lua_State;

void RegisterCDataPackage(lua_State* L);
