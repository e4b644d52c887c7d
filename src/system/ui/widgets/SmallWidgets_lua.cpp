// Script exports of the small widgets.

#include "script/Class.h"
#include "system/ui/widgets/CAnimTimer.h"
#include "system/ui/widgets/CBottomTips.h"
#include "system/ui/widgets/CDManager.h"
#include "system/ui/widgets/UIRedData.h"

// The fields are bound straight to the members, so writing skillID or endTime from a script does
// not go through SetSkill or SetEndTime.
void RegisterCDManager(lua_State* L) {
    using C = CDManager;
    script::Class<C>(L, "CDManager")
        .Base<engine::SwitchableComponent>()
        .Method("SetSkill", &C::SetSkill)
        .Method("SetEndTime", &C::SetEndTime)
        .Field("sdrPro", &C::sdrPro)
        .Field("lblNum", &C::lblNum)
        .Field("skillID", &C::skillID)
        .Field("cdTime", &C::cdTime)
        .Field("endTime", &C::endTime);
}

// onEnd is a list of actions while a script hands over one function, hence a property with a
// setter instead of a plain field.
void RegisterCAnimTimer(lua_State* L) {
    using C = CAnimTimer;
    script::Class<C>(L, "CAnimTimer")
        .Base<engine::SwitchableComponent>()
        .Method("Trigger", &C::Trigger)
        .Method("Stop", &C::Stop)
        .Method("resume", &C::resume)
        .Method("Pause", &C::Pause)
        .Method("IsRunning", &C::IsRunning)
        .Field("time", &C::time)
        .Field("targetKey", &C::targetKey)
        .Field("eventID", &C::eventID)
        // A script sets one end action (a function); it replaces the list.
        .WriteOnlyProperty("onEnd", [](C& c, std::function<void()> fn) {
            // Without this, a second assignment would add to the first and both functions would
            // run at the end.
            c.onEnd.Clear();
            c.onEnd.Add(std::move(fn));
        });
}

// The list itself is not exported, so scripts can't put duplicates in it. Ids are not counted:
// AddID(5) twice and RemoveID(5) once leaves no 5.
void RegisterUIRedData(lua_State* L) {
    using C = UIRedData;
    script::Class<C>(L, "UIRedData")
        .Base<engine::SwitchableComponent>()
        .Method("AddID", &C::AddID)
        .Method("RemoveID", &C::RemoveID)
        .Method("Contains", &C::Contains)
        .Method("IsEmpty", &C::IsEmpty);
}

void RegisterCBottomTips(lua_State* L) {
    script::Class<CBottomTips>(L, "CBottomTips")
        .Base<engine::SwitchableComponent>()
        .Method("ShowTips", &CBottomTips::ShowTips);
}
