/*
 * Gives Lua the key name and lets scripts save or restore the option at will.
 */
#include "script/Class.h"
#include "toolkit/widgets/UIOptionSaver.h"

using namespace toolkit;

void RegisterUIOptionSaver(lua_State* L) {
    script::Class<UIOptionSaver>(L, "UIOptionSaver")
        .Base<engine::Behaviour>()
        .Field("keyName", &UIOptionSaver::keyName)
        .Method("Save", &UIOptionSaver::Save)
        .Method("Restore", &UIOptionSaver::Restore);
}
