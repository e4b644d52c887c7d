/*
 * Exposes UIToggle to Lua scripts. Writing value goes through SetValue, so the gate, the group
 * rule and the event apply as they do for a click, while writing startsActive only changes the
 * stored field.
 */
#include "script/Class.h"
#include "toolkit/widgets/UIToggle.h"

using namespace toolkit;

void RegisterUIToggle(lua_State* L) {
    script::Class<UIToggle>(L, "UIToggle")
        .Base<engine::SwitchableComponent>()
        .Field("group", &UIToggle::group)
        .Field("optionCanBeNone", &UIToggle::optionCanBeNone)
        .Field("startsActive", &UIToggle::startsActive)
        .Field("targetKey", &UIToggle::targetKey)
        .Field("eventID", &UIToggle::eventID)
        .Property(
            "activeSprite", [](UIToggle& t) { return t.activeSprite; },
            [](UIToggle& t, engine::Ref<engine::GameObject> go) {
                t.activeSprite = std::move(go);
                // Set touches the sprite only when the state changes, so a newly assigned one is
                // matched to the current value here.
                if (t.activeSprite) t.activeSprite->SetActive(t.value());
            })
        .Property("value", &UIToggle::value, [](UIToggle& t, bool v) { t.SetValue(v); })
        .Method("AddChange", [](UIToggle& t, std::function<void()> fn) { t.onChange.Add(std::move(fn)); })
        .StaticMethod("GetActiveToggle",
                      [](int group) { return engine::Ref<UIToggle>(UIToggle::GetActiveToggle(group)); });
}
