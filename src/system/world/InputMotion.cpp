/*
 * Answers touch, drag, double-tap and key questions from the engine's input for the current frame.
 * PointerCount and Pointer merge the screen touches with the left mouse button, and the touch
 * queries read through them, so they need no mouse case of their own. The press position and the
 * two double-tap trackers live in static members shared by all callers. Each tracker adds the
 * frame time on every call, so a second call in one frame would age its window twice.
 */
#include "system/world/InputMotion.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Key.h"
#include "engine/Time.h"

using engine::Input;
using engine::Touch;
using engine::TouchPhase;
using engine::Vector3;

float InputMotion::deadZoom = 0.1f;
Vector3 InputMotion::pos_screenTouch;
float InputMotion::touchDeltaZoom = 20.0f;
float InputMotion::deadzoom_double_buffer = 0.3f;
float InputMotion::time_buffer = 0;
bool InputMotion::ifClicked = false;
int InputMotion::click_time = 0;
float InputMotion::s_touchTapTime = 0;
bool InputMotion::s_touchTapSeen = false;

namespace {

constexpr int kMouseFinger = -1;

// The release frame counts too; without GetMouseButtonUp the pointer would vanish before
// DeviceInputUp could see its ended phase.
bool MouseCounts() {
    const engine::RuntimePlatform p = engine::Application::GetPlatform();
    if (p != engine::RuntimePlatform::WindowsPlayer && p != engine::RuntimePlatform::WindowsEditor) return false;
    return Input::GetMouseButton(0) || Input::GetMouseButtonDown(0) || Input::GetMouseButtonUp(0);
}

// The left button as a finger: it begins and ends with the button and moves
// with the pointer.
Touch MouseTouch() {
    Touch t;
    t.fingerId = kMouseFinger;
    const Vector3 at = Input::GetMousePosition();
    const Vector3 d = Input::GetMouseDelta();
    t.position = {at.x, at.y};
    t.deltaPosition = {d.x, d.y};
    t.deltaTime = engine::Time::GetUnscaledDeltaTime();
    // Down is tested first, so a click that starts and finishes within one frame reports Began.
    if (Input::GetMouseButtonDown(0))
        t.phase = TouchPhase::Began;
    else if (Input::GetMouseButtonUp(0))
        t.phase = TouchPhase::Ended;
    else
        t.phase = (d.x != 0 || d.y != 0) ? TouchPhase::Moved : TouchPhase::Stationary;
    return t;
}

Vector3 At(engine::Vector2 p) { return {p.x, p.y, 0}; }

}  // namespace

int InputMotion::PointerCount() { return Input::GetTouchCount() + (MouseCounts() ? 1 : 0); }

// The mouse takes the index just after the real touches: with two fingers down it is 2. An index
// past the last pointer gives a default Touch.
Touch InputMotion::Pointer(int index) {
    const int touches = Input::GetTouchCount();
    if (index < touches) return Input::GetTouch(index);
    if (index == touches && MouseCounts()) return MouseTouch();
    return {};
}

bool InputMotion::TouchInputDown() {
    if (PointerCount() != 1) return false;
    const Touch t = Pointer(0);
    if (t.phase != TouchPhase::Began) return false;
    // Written only on a press, so TouchDownPosition still gives the starting point during the drag
    // that follows.
    pos_screenTouch = At(t.position);
    return true;
}

bool InputMotion::DeviceInputUp(int) { return PointerCount() == 1 && Pointer(0).phase == TouchPhase::Ended; }

bool InputMotion::TouchInput() { return PointerCount() > 0; }

float InputMotion::TouchDeltaUpDown() {
    // Scripts can write touchDeltaZoom, so zero is caught before the division. At 20, a delta of
    // 10 pixels gives 0.5 and one of 50 is clamped to 1.
    if (PointerCount() != 1 || touchDeltaZoom == 0) return 0;
    return std::clamp(Pointer(0).deltaPosition.y / touchDeltaZoom, -1.0f, 1.0f);
}

float InputMotion::TouchDeltaLeftRight() {
    if (PointerCount() != 1 || touchDeltaZoom == 0) return 0;
    return std::clamp(Pointer(0).deltaPosition.x / touchDeltaZoom, -1.0f, 1.0f);
}

Vector3 InputMotion::DeviceDeltaPosition() {
    return PointerCount() == 1 ? At(Pointer(0).deltaPosition) : Vector3::zero();
}

Vector3 InputMotion::DevicePosition() { return PointerCount() == 1 ? At(Pointer(0).position) : Vector3::zero(); }

Vector3 InputMotion::TouchPosition0() { return PointerCount() > 0 ? At(Pointer(0).position) : Vector3::zero(); }

float InputMotion::GetMovDelta() {
    if (PointerCount() < 2) return 0;
    engine::Vector2 pos, delta;
    const Touch a = Pointer(0);
    if (a.phase == TouchPhase::Ended) return 0;
    if (a.phase == TouchPhase::Moved) pos = a.position, delta = a.deltaPosition;
    const Touch b = Pointer(1);
    if (b.phase != TouchPhase::Moved) return 0;  // ended, or not moving
    // With the first finger at (100, 300) moving (2, 5) and the second at (200, 100) moving (3,
    // -4), the first is higher and gives 5, the second is further right and gives 3, so the result
    // is 8.
    const float dy = pos.y > b.position.y ? delta.y : b.deltaPosition.y;
    const float dx = pos.x > b.position.x ? delta.x : b.deltaPosition.x;
    return dy + dx;
}

bool InputMotion::DeviceInputDoubleDown(int index) {
    if (DeviceInputDown(index)) {
        ++click_time;
        ifClicked = true;
    }
    auto reset = [] {
        time_buffer = 0;
        click_time = 0;
        ifClicked = false;
    };
    if (ifClicked) {
        time_buffer += engine::Time::GetDeltaTime();
        // The timeout is tested before the count, so a second press in the frame that passes the
        // window is dropped with the first.
        if (time_buffer > deadzoom_double_buffer) {
            reset();
            return false;
        }
    }
    if (click_time >= 2) {
        reset();
        return true;
    }
    return false;
}

bool InputMotion::TouchInputDoubleDown() {
    const bool press = TouchInputDown();
    // The window is aged before the press is judged, so a tap that comes too late finds no first
    // tap and becomes one itself.
    if (s_touchTapSeen) {
        s_touchTapTime += engine::Time::GetDeltaTime();
        if (s_touchTapTime > deadzoom_double_buffer) s_touchTapSeen = false;
    }
    if (!press) return false;
    if (s_touchTapSeen) {
        // Forgetting the pair makes a quick third tap the first of a new one, not a second double
        // tap.
        s_touchTapSeen = false;
        return true;
    }
    // A first tap, or one that came too late to be a second: the window starts here.
    s_touchTapSeen = true;
    s_touchTapTime = 0;
    return false;
}

float InputMotion::DeviceGetAxisVertical() { return Input::GetAxis("Mouse X"); }
float InputMotion::DeviceGetAxisHorizontal() { return Input::GetAxis("Mouse Y"); }

bool InputMotion::DeviceKeyInputUp() {
    return Input::GetKeyDown(engine::Key::W) || Input::GetKeyDown(engine::Key::UpArrow);
}
bool InputMotion::DeviceKeyInputDown() {
    return Input::GetKeyDown(engine::Key::S) || Input::GetKeyDown(engine::Key::DownArrow);
}
bool InputMotion::DeviceKeyInputLeft() {
    return Input::GetKeyDown(engine::Key::A) || Input::GetKeyDown(engine::Key::LeftArrow);
}
bool InputMotion::DeviceKeyInputRight() {
    return Input::GetKeyDown(engine::Key::D) || Input::GetKeyDown(engine::Key::RightArrow);
}

// Restores the tunable values as well as the tap state. The numbers repeat the initializers at the
// top, so a changed default must be changed in both places.
void InputMotion::ResetState() {
    deadZoom = 0.1f;
    pos_screenTouch = Vector3::zero();
    touchDeltaZoom = 20.0f;
    deadzoom_double_buffer = 0.3f;
    time_buffer = 0;
    ifClicked = false;
    click_time = 0;
    s_touchTapTime = 0;
    s_touchTapSeen = false;
}
