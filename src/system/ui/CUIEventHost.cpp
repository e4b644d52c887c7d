/*
 * Forwards the toolkit's gate questions to Lua and its events to the view manager.
 */
#include "system/ui/CUIEventHost.h"

#include "system/core/util/UtilGameObject.h"
#include "system/lua/CLuaManager.h"
#include "system/ui/CMonUIManager.h"

// Without a widget or a Lua manager there is nobody to ask, so the gate counts as open.
bool CUIEventHost::OpenGate(const std::string& gateFunction, engine::GameObject* widget) {
    if (!widget) return true;
    CLuaManager* lua = CLuaManager::getInstance();
    if (!lua) return true;
    const script::Value answer =
        lua->callFunctionByName(gateFunction, UtilGameObject::GetFullPath(widget->GetTransform(), false));
    // The kind is tested first, so an answer of 0 or an empty text still opens the gate.
    return !(answer.GetKind() == script::Value::Kind::Bool && !answer.AsBool());
}

void CUIEventHost::SendEvent(const std::string& eventID, engine::GameObject* target, const std::string& targetKey,
                             const std::string& viewName) {
    CMonUIManager::getInstance()->sendEvent(eventID, target, targetKey, viewName);
}

CUIEventHost& CUIEventHost::Instance() {
    static CUIEventHost host;
    return host;
}
