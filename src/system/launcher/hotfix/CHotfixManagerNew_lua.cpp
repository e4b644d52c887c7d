/*
 * Makes the hot-update manager usable from Lua scripts: starting, pausing and quitting as instance
 * methods, plus the static accessor and two static fields.
 */
#include "system/launcher/hotfix/CHotfixManagerNew_lua.h"

#include "script/Class.h"
#include "system/launcher/hotfix/CHotfixManagerNew.h"

void RegisterCHotfixManagerNew(lua_State* L) {
    script::Class<CHotfixManagerNew>(L, "CHotfixManagerNew")
        .Method("BeginHotfix", &CHotfixManagerNew::BeginHotfix)
        .Method("Pause", &CHotfixManagerNew::Pause)
        .Method("QuitGame",
                [](CHotfixManagerNew&, const engine::Ref<engine::GameObject>& clicked) {
                    // QuitGame is static in C++ but bound as an instance method, so the object is
                    // taken and ignored.
                    CHotfixManagerNew::QuitGame(clicked);
                })
        .StaticMethod("getInstance", &CHotfixManagerNew::getInstance)
        .StaticField("m_instance", &CHotfixManagerNew::m_instance)
        .StaticField("isCanHotfix", &CHotfixManagerNew::isCanHotfix);
}
