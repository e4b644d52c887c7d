#pragma once
// Static touch and key queries over the engine's input, for the map press,
// the joystick, the UI event senders and the scripts. They read the screen's
// touches on every platform; on PC (the Windows player and the editor) the
// left mouse button counts as one more touch, so the same queries work with
// a mouse. "One touch" means exactly one is down. Positions are screen
// pixels with Z 0. The index arguments are not used.

#include "engine/Touch.h"
#include "engine/Vector3.h"

class InputMotion {
public:
    static float deadZoom;
    static engine::Vector3 pos_screenTouch;
    // Pixels of drag that make 1 in the drag queries.
    static float touchDeltaZoom;
    // The double-tap window, in seconds.
    static float deadzoom_double_buffer;
    // DeviceInputDoubleDown's state: time since the first tap, whether one
    // was seen, taps counted.
    static float time_buffer;
    static bool ifClicked;
    static int click_time;

    // One touch in its began phase; keeps its position in pos_screenTouch.
    static bool TouchInputDown();
    static bool DeviceInputDown(int index) { return (void)index, TouchInputDown(); }
    // One touch in its ended phase.
    static bool DeviceInputUp(int index);
    // At least one touch down.
    static bool TouchInput();
    // One touch: its frame delta over touchDeltaZoom, within [-1, 1]; else 0.
    static float TouchDeltaUpDown();
    static float TouchDeltaLeftRight();
    // One touch: its frame delta / its position; else zero.
    static engine::Vector3 DeviceDeltaPosition();
    static engine::Vector3 DevicePosition();
    // The first touch's position while any is down; else zero.
    static engine::Vector3 TouchPosition0();
    static engine::Vector3 DeviceInputPosition() { return TouchPosition0(); }
    static engine::Vector3 TouchDownPosition() { return {pos_screenTouch.x, pos_screenTouch.y, 0}; }
    // Two fingers: the Y delta of the higher one plus the X delta of the one
    // further right; 0 otherwise.
    static float GetMovDelta();
    static float MoveDelta_touch() { return GetMovDelta(); }
    // Meant to be called every frame: true once for two presses within the
    // window of the first.
    static bool DeviceInputDoubleDown(int index);
    static bool TouchInputDoubleDown();
    // The two mouse axes ("Mouse X" answers the vertical query).
    static float DeviceGetAxisVertical();
    static float DeviceGetAxisHorizontal();
    // Went down this frame: W or up, S or down, A or left, D or right.
    static bool DeviceKeyInputUp();
    static bool DeviceKeyInputDown();
    static bool DeviceKeyInputLeft();
    static bool DeviceKeyInputRight();

    // The touches the queries read (the mouse's included on PC).
    static int PointerCount();
    static engine::Touch Pointer(int index);

    // Back to the values of a fresh start.
    static void ResetState();

private:
    // TouchInputDoubleDown keeps its own pair, so calling both queries in a
    // frame does not count a tap twice.
    static float s_touchTapTime;
    static bool s_touchTapSeen;
};
