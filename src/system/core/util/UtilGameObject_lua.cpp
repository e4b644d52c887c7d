/*
 * Publishes the scene object helpers to scripts. Lookups by name and by index are registered under
 * one script name, once for each argument form. Component lookups have script names of their own,
 * because they take the same arguments as the object lookups and differ just in what they return.
 */
#include "system/core/util/UtilGameObject_lua.h"

#include "script/Class.h"
#include "script/Value.h"
#include "system/core/util/UtilGameObject.h"

using engine::Component;
using engine::GameObject;
using engine::Transform;

// The component-kind forms are reached with the general kind: the object's
// first component.
void RegisterUtilGameObject(lua_State* L) {
    // Lambdas with spelled-out parameters choose between overloads whose plain address would be
    // ambiguous, and they fix the template forms to Component. The destroy functions take a
    // general script value and draw the engine object from it, so a script can pass a component as
    // well as a game object. Functions without overloads are bound by address.
    script::Class<UtilGameObject>(L, "UtilGameObject")
        .StaticMethod("GetChild",
                      [](GameObject* root, std::string_view name) { return UtilGameObject::GetChild(root, name); })
        .StaticMethod("GetChild", [](GameObject* root, int32_t index) { return UtilGameObject::GetChild(root, index); })
        .StaticMethod("FindChild",
                      [](GameObject* root, std::string_view name) { return UtilGameObject::FindChild(root, name); })
        .StaticMethod("FindChild",
                      [](Transform* t, std::string_view path) { return UtilGameObject::FindChild(t, path); })
        .StaticMethod(
            "GetChildComponent",
            [](GameObject* root, std::string_view name) { return UtilGameObject::GetChild<Component>(root, name); })
        .StaticMethod("GetChildComponent",
                      [](GameObject* root, int32_t index) { return UtilGameObject::GetChild<Component>(root, index); })
        .StaticMethod(
            "FindChildComponent",
            [](GameObject* root, std::string_view name) { return UtilGameObject::FindChild<Component>(root, name); })
        .StaticMethod("RemoveComponent", [](GameObject* object) { UtilGameObject::RemoveComponent<Component>(object); })
        .StaticMethod("DestroySelf",
                      [](const script::Value& obj) { UtilGameObject::DestroySelf(obj.AsObject().get()); })
        .StaticMethod("DestroySelf", [](const script::Value& obj,
                                        float delay) { UtilGameObject::DestroySelf(obj.AsObject().get(), delay); })
        .StaticMethod("DestroyImmediateSelf",
                      [](const script::Value& obj) { UtilGameObject::DestroyImmediateSelf(obj.AsObject().get()); })
        .StaticMethod("ChangeLayerRecursively", &UtilGameObject::ChangeLayerRecursively)
        .StaticMethod("GetFullPath", &UtilGameObject::GetFullPath)
        .StaticMethod("CopySelf", &UtilGameObject::CopySelf);
}
