/*
 * Binds the input queries to Lua, some as static methods that a script calls and others as static
 * properties that it reads like values. Reading such a property runs the C++ query, so the answer
 * belongs to the current frame and should be read again in the next.
 */
#include "script/Class.h"
#include "system/world/InputMotion.h"

void RegisterInputMotion(lua_State* L) {
    using I = InputMotion;
    // The static fields are the very members the C++ queries use, so a script that sets
    // touchDeltaZoom rescales drags for C++ callers too. The double-tap window is not bound, so
    // scripts get the value set in C++.
    script::Class<I>(L, "InputMotion")
        .Constructor<>()
        .StaticField("deadZoom", &I::deadZoom)
        .StaticField("pos_screenTouch", &I::pos_screenTouch)
        .StaticField("touchDeltaZoom", &I::touchDeltaZoom)
        .StaticMethod("TouchInputDown", &I::TouchInputDown)
        .StaticMethod("DeviceInputDown", &I::DeviceInputDown)
        .StaticMethod("DeviceInputUp", &I::DeviceInputUp)
        .StaticMethod("TouchInput", &I::TouchInput)
        .StaticMethod("TouchDeltaUpDown", &I::TouchDeltaUpDown)
        .StaticMethod("TouchDeltaLeftRight", &I::TouchDeltaLeftRight)
        .StaticMethod("DeviceDeltaPosition", &I::DeviceDeltaPosition)
        .StaticProperty("DevicePosition", &I::DevicePosition)
        .StaticProperty("TouchPosition0", &I::TouchPosition0)
        .StaticProperty("DeviceInputPosition", &I::DeviceInputPosition)
        .StaticProperty("TouchDownPosition", &I::TouchDownPosition)
        .StaticMethod("GetMovDelta", &I::GetMovDelta)
        .StaticProperty("MoveDelta_touch", &I::MoveDelta_touch)
        .StaticMethod("DeviceInputDoubleDown", &I::DeviceInputDoubleDown)
        .StaticMethod("TouchInputDoubleDown", &I::TouchInputDoubleDown)
        .StaticProperty("DeviceGetAxisVertical", &I::DeviceGetAxisVertical)
        .StaticProperty("DeviceGetAxisHorizontal", &I::DeviceGetAxisHorizontal)
        .StaticProperty("DeviceKeyInputUp", &I::DeviceKeyInputUp)
        .StaticProperty("DeviceKeyInputDown", &I::DeviceKeyInputDown)
        .StaticProperty("DeviceKeyInputLeft", &I::DeviceKeyInputLeft)
        .StaticProperty("DeviceKeyInputRight", &I::DeviceKeyInputRight);
}
