/*
 * Opens the long-press settings to scripts for reading and writing as fields; the running press
 * state, m_bPress and _lastPress, is not bound.
 */
#include "script/Class.h"
#include "system/ui/CMonUIManager.h"
#include "system/ui/events/CLongPress.h"

void RegisterCLongPress(lua_State* L) {
    script::Class<CLongPress>(L, "CLongPress")
        .Base<engine::SwitchableComponent>()
        .Field("EventID", &CLongPress::EventID)
        .Field("targetKey", &CLongPress::targetKey)
        .Field("Duration", &CLongPress::Duration)
        .Field("m_UIManager", &CLongPress::m_UIManager);
}
