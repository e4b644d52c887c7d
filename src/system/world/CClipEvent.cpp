/*
 * Queues a clip's event to the scripts by its event id, at most once until reset.
 */
#include "system/world/CClipEvent.h"

#include <utility>

#include "script/Value.h"
#include "system/lua/CLuaManager.h"

CClipEvent::CClipEvent(std::string name, std::string eventID, float trigger)
    : m_strName(std::move(name)), m_strEventID(std::move(eventID)), m_fRateTrigger(trigger < 0 ? 0 : trigger) {}

void CClipEvent::CallEvent(uint32_t uid) {
    if (m_bIsTriggered) return;
    // Set before the queue call, so the event counts as fired even when there is no script
    // manager.
    m_bIsTriggered = true;
    ClipSata data{uid, m_strParamSet, m_hasParamSet};
    if (CLuaManager* lua = CLuaManager::getInstance()) lua->callLuaFunc(m_strEventID, script::Value::From(data));
}
