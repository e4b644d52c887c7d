#pragma once
// Script export of CByteBufferPool. Register CByteBuffer and CDataPackage first.

struct lua_State;

void RegisterCByteBufferPool(lua_State* L);
