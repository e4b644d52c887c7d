/*
 * Exposes the button's tint colours, state and event fields to Lua.
 */
#include "script/Class.h"
#include "toolkit/widgets/UIButtonColor.h"

using namespace toolkit;

void RegisterUIButtonColor(lua_State* L) {
    // IsPressedNow and state can be read but not written by scripts. The defaultColor getter takes
    // a non-const button because the first read may fetch and store the widget's colour.
    script::Class<UIButtonColor>(L, "UIButtonColor")
        .Base<engine::Behaviour>()
        .Field("btnKey", &UIButtonColor::btnKey)
        .Field("eventID", &UIButtonColor::eventID)
        .Field("IsPressCount", &UIButtonColor::IsPressCount)
        .ReadOnlyField("IsPressedNow", &UIButtonColor::IsPressedNow)
        .Field("eventView", &UIButtonColor::eventView)
        .Field("hover", &UIButtonColor::hover)
        .Field("pressed", &UIButtonColor::pressed)
        .Property("state", &UIButtonColor::state)
        .Property(
            "defaultColor", [](UIButtonColor& b) { return b.defaultColor(); }, &UIButtonColor::SetDefaultColor);
}
