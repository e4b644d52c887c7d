/*
 * Exposes UICameraPan to Lua: its settings as fields, its state as properties, and the same calls
 * the pan surface makes, so a script can drive a camera without a widget.
 */
#include <deque>
#include <vector>

#include "script/Class.h"
#include "toolkit/input/UICameraPan.h"

using namespace toolkit;

void RegisterUICameraPan(lua_State* L) {
    // Properties given one accessor are read-only. currentMomentum also has a setter: a value set
    // while no pointer is held moves the camera from the next LateFrame, and the next press clears
    // it.
    script::Class<UICameraPan>(L, "UICameraPan")
        .Base<engine::Behaviour>()
        .Field("rootForBounds", &UICameraPan::rootForBounds)
        .Field("scale", &UICameraPan::scale)
        .Field("scrollWheelFactor", &UICameraPan::scrollWheelFactor)
        .Field("dragEffect", &UICameraPan::dragEffect)
        .Field("smoothDragStart", &UICameraPan::smoothDragStart)
        .Field("momentumAmount", &UICameraPan::momentumAmount)
        .Property("isPressed", &UICameraPan::isPressed)
        .Property("isSpringing", &UICameraPan::isSpringing)
        .Property("currentMomentum", &UICameraPan::currentMomentum, &UICameraPan::SetCurrentMomentum)
        .Property("bounds", &UICameraPan::bounds)
        .Method("CalculateConstrainOffset", &UICameraPan::CalculateConstrainOffset)
        .Method("ConstrainToBounds", &UICameraPan::ConstrainToBounds)
        .Method("MoveBy", &UICameraPan::MoveBy)
        .Method("Press", &UICameraPan::Press)
        .Method("Drag", &UICameraPan::Drag)
        .Method("Scroll", &UICameraPan::Scroll);
}
