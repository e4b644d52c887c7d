// Script exports of the card flip and the drag-turn.

#include "script/Class.h"
#include "system/ui/widgets/CDragRotate.h"
#include "system/ui/widgets/CTweenFlipCards.h"

void RegisterCTweenFlipCards(lua_State* L) {
    using C = CTweenFlipCards;
    script::Class<C>(L, "CTweenFlipCards")
        .Base<engine::Behaviour>()
        .Method("OnPlayPositive", &C::OnPlayPositive)
        .Method("OnPlayReverse", &C::OnPlayReverse)
        .Field("duration", &C::duration)
        .Field("positive", &C::positive)
        .Field("reverse", &C::reverse);
}

void RegisterCDragRotate(lua_State* L) {
    using C = CDragRotate;
    script::Class<C>(L, "CDragRotate")
        .Base<engine::Behaviour>()
        .Method("StopRotationTween", &C::StopRotationTween)
        .Field("speed", &C::speed)
        .Field("limtInertiaSpeed", &C::limtInertiaSpeed);
}
