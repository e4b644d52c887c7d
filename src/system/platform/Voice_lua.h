#pragma once
// Script exports of the voice facade and the voice widgets.

struct lua_State;

void RegisterCVoiceManager(lua_State* L);
void RegisterCPressRecVoice(lua_State* L);
void RegisterCVoiceSignAnim(lua_State* L);
