/*
 * Lets Lua set the view root's manual height, read the height and scale derived from it, and get a
 * named container, which is created on first request.
 */
#include "script/Class.h"
#include "toolkit/layout/UIViewRoot.h"

using namespace toolkit;

void RegisterUIViewRoot(lua_State* L) {
    script::Class<UIViewRoot>(L, "UIViewRoot")
        .Base<engine::Behaviour>()
        .Field("manualHeight", &UIViewRoot::manualHeight)
        .Property("activeHeight", &UIViewRoot::activeHeight)
        .Property("pixelSizeAdjustment", &UIViewRoot::pixelSizeAdjustment)
        .Method("GetContainer",
                [](UIViewRoot& r, std::string name) { return engine::Ref<engine::Transform>(r.GetContainer(name)); });
}
