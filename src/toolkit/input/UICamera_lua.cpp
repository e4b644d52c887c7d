/*
 * Exposes UICamera to Lua, mostly as static calls and read-only properties about the pointer, the
 * selection and what lies under a point. Small lambdas adapt the signatures, taking points as two
 * numbers and wrapping raw object pointers in Ref.
 */
#include "script/Class.h"
#include "toolkit/input/UICamera.h"

using namespace toolkit;

void RegisterUICamera(lua_State* L) {
    // Notify passes only a name from Lua, so the message goes out with the default empty argument.
    // The IsOverUI method tests a given point, while the isOverUI property asks about the current
    // pointers.
    script::Class<UICamera>(L, "UICamera")
        .Base<engine::Behaviour>()
        .Field("eventReceiverMask", &UICamera::eventReceiverMask)
        .Field("useMouse", &UICamera::useMouse)
        .Field("useTouch", &UICamera::useTouch)
        .StaticMethod("ToggleNotify", &UICamera::ToggleNotify)
        .StaticMethod("Notify", [](engine::GameObject* go, std::string name) { UICamera::Notify(go, name); })
        .StaticMethod("IsPressed", [](engine::GameObject* go) { return UICamera::IsPressed(go); })
        .StaticMethod("IsOverUI",
                      [](float x, float y) {
                          // This runs a full Raycast, so it can change lastWorldPosition just as
                          // Raycast does.
                          return UICamera::IsOverUI({x, y});
                      })
        .StaticMethod("Raycast",
                      [](float x, float y) {
                          return engine::Ref<engine::GameObject>(UICamera::Raycast({x, y}));
                      })
        .StaticProperty("isOverUI", &UICamera::isOverUI)
        .StaticProperty("isDragging", &UICamera::isDragging)
        .StaticProperty("lastWorldPosition", [] { return UICamera::lastWorldPosition; })
        .StaticProperty("lastTouchPosition", [] { return UICamera::lastTouchPosition; })
        .StaticProperty("hoveredObject", [] { return UICamera::hoveredObject; })
        .StaticProperty("selectedObject", [] { return engine::Ref<engine::GameObject>(UICamera::selectedObject()); });
}
