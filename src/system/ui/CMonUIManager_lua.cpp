/*
 * Exposes the view manager and its event payload to Lua. Each of the two registration functions
 * takes a Lua state and binds one class under the name scripts use for it. Most manager calls pass
 * through small lambdas that fill in the optional arguments and then forward to the C++ method, so
 * the manager itself never deals with a nil name.
 */
#include "script/Class.h"
#include "system/ui/CMonUIManager.h"
#include "system/ui/TargetValue.h"

#include <memory>
#include <optional>
#include <string>

namespace {
// Turns a nil argument into an empty string; the manager's methods take plain strings and so
// cannot tell nil from "".
std::string Opt(const std::optional<std::string>& s) { return s.value_or(""); }
}  // namespace

void RegisterCMonUIManager(lua_State* L) {
    using M = CMonUIManager;
    using S = std::optional<std::string>;
    // Parent, event id and pool may be nil; asset, view, component and property names are plain
    // strings with no such fallback. The quoted names are what scripts call, so even the spelling
    // destoryUI cannot change without changing the scripts.
    script::Class<M>(L, "CMonUIManager")
        .Constructor<>()
        .StaticMethod("getInstance", &M::getInstance)
        .Method("createUI", [](M& m, const std::string& asset, const std::string& view, S parent,
                               S eventID) { m.createUI(asset, view, Opt(parent), Opt(eventID)); })
        .Method("preLoadUI", [](M& m, const std::string& asset, const std::string& view, S parent,
                                S eventID) { m.preLoadUI(asset, view, Opt(parent), Opt(eventID)); })
        .Method("createUISync", [](M& m, const std::string& asset, const std::string& view, S parent, S eventID,
                                   S pool) { m.createUISync(asset, view, Opt(parent), Opt(eventID), Opt(pool)); })
        .Method("showUI",
                [](M& m, const std::string& view, S parent, S eventID) { m.showUI(view, Opt(parent), Opt(eventID)); })
        .Method("closeUI",
                [](M& m, const std::string& view, S parent, S eventID) { m.closeUI(view, Opt(parent), Opt(eventID)); })
        .Method("destoryUI", [](M& m, const std::string& view, S parent,
                                S eventID) { m.destoryUI(view, Opt(parent), Opt(eventID)); })
        .Method("getGameObject",
                [](M& m, const std::string& view, S parent) { return m.getGameObject(view, Opt(parent)); })
        .Method("getComponent", [](M& m, const std::string& view, S parent,
                                   const std::string& com) { return m.getComponent(view, Opt(parent), com); })
        .Method("setValue", [](M& m, const std::string& view, S parent, const std::string& com, const std::string& pro,
                               script::Value value) { m.setValue(view, Opt(parent), com, pro, value); })
        .Method("GetTextureByResource", &M::GetTextureByResource);
}

void RegisterCMonUIManager_TEventData(lua_State* L) {
    using T = CMonUIManager::TEventData;
    // The two keys are bound as optionals, without Opt, so a script can still tell an unset key
    // from an empty one.
    script::Class<T>(L, "CMonUIManager.TEventData")
        .Constructor<>()
        .Field("m_objTarget", &T::m_objTarget)
        .Field("m_strTargetKey", &T::m_strTargetKey)
        .Field("m_strViewName", &T::m_strViewName);
}
