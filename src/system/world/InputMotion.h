#pragma once
// Single-touch input for the map: a touch beginning or ending counts only
// while exactly one touch is on the screen; a mouse never counts.

#include "engine/Vector3.h"

class InputMotion {
public:
    // The index is not used.
    static bool DeviceInputDown(int index);
    static bool DeviceInputUp(int index);
    // The first touch's screen position (depth 0); zero without a touch.
    static engine::Vector3 DeviceInputPosition();
    // Where the last single touch began.
    static engine::Vector3 lastDownPosition;
};
