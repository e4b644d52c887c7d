// Script exports of the card flip and the drag-turn.

#include "script/Class.h"
#include "system/ui/widgets/CDragRotate.h"
#include "system/ui/widgets/CTweenFlipCards.h"

// Start takes the tweens from positive and reverse once, so a script that swaps a face has to do
// it before Start for the new object to get a tween.
void RegisterCTweenFlipCards(lua_State* L) {
    using C = CTweenFlipCards;
    script::Class<C>(L, "CTweenFlipCards")
        .Base<engine::SwitchableComponent>()
        .Method("OnPlayPositive", &C::OnPlayPositive)
        .Method("OnPlayReverse", &C::OnPlayReverse)
        .Field("duration", &C::duration)
        .Field("positive", &C::positive)
        .Field("reverse", &C::reverse);
}

// Scripts use the names exactly as spelled in these strings, limtInertiaSpeed included; changing
// one breaks the scripts that use it.
void RegisterCDragRotate(lua_State* L) {
    using C = CDragRotate;
    script::Class<C>(L, "CDragRotate")
        .Base<engine::SwitchableComponent>()
        .Method("StopRotationTween", &C::StopRotationTween)
        .Field("speed", &C::speed)
        .Field("limtInertiaSpeed", &C::limtInertiaSpeed);
}

#include "system/ui/widgets/UISkillButtonSystem.h"

// The four callbacks can be set but not read back, and each holds a single function, so a new
// assignment replaces the earlier one. They may be set before or after the AddBtnEvents calls,
// because the wired handlers look them up when the event comes.
void RegisterUISkillButtonSystem(lua_State* L) {
    using C = UISkillButtonSystem;
    // Arrange is not exported: angles or a distance written after the layout move no button until
    // Arrange runs again.
    script::Class<C>(L, "UISkillButtonSystem")
        .Base<engine::SwitchableComponent>()
        .WriteOnlyProperty("EventCall_SkillBtn_Press",
                           [](C& c, C::sDelegate f) { c.EventCall_SkillBtn_Press = std::move(f); })
        .WriteOnlyProperty("EventCall_SkillBtn_PressRelease",
                           [](C& c, C::sDelegate f) { c.EventCall_SkillBtn_PressRelease = std::move(f); })
        .WriteOnlyProperty("EventCall_SkillBtn_Click",
                           [](C& c, C::sDelegate f) { c.EventCall_SkillBtn_Click = std::move(f); })
        .WriteOnlyProperty("EventCall_SkillBtn_Click_Double",
                           [](C& c, C::sDelegate f) { c.EventCall_SkillBtn_Click_Double = std::move(f); })
        .Field("value", &C::value)
        .Field("start_angle", &C::start_angle)
        .Field("distance", &C::distance)
        .Field("int_angle", &C::int_angle)
        .Field("goArrowDown", &C::goArrowDown)
        .Field("goArrowUp", &C::goArrowUp)
        .Method("listActiveCount", &C::listActiveCount)
        .Method("AddBtnEventsPress", &C::AddBtnEventsPress)
        .Method("AddBtnEventsClick", &C::AddBtnEventsClick)
        .Method("AddBtnEventsClickDouble", &C::AddBtnEventsClickDouble);
}
