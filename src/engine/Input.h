#pragma once
// Injectable input. Everything injected takes effect at the start of the next
// frame (step 1) and reads the same for the whole frame: GetKeyDown is true in
// the one frame the key went down, GetKeyUp in the one frame it went up.
// Touches: an injected touch replaces the finger's state for the next frame;
// a finger not injected again goes Stationary; Ended/Canceled fingers are
// gone one frame later.

#include <string>
#include <string_view>

#include "engine/Key.h"
#include "engine/Touch.h"
#include "engine/Vector3.h"

namespace engine {

class Input {
public:
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static bool GetAnyKey();
    static bool GetAnyKeyDown();
    static const std::string& GetInputString();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 GetMousePosition();
    // How far the mouse moved at the start of this frame.
    static Vector3 GetMouseDelta();
    static Vector2 GetMouseScrollDelta();

    static int GetTouchCount();
    static Touch GetTouch(int index);  // a default touch when out of range
    static bool GetMultiTouchEnabled();
    static void SetMultiTouchEnabled(bool on);

    // Named axes hold the last injected value (0 when never set).
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);

    static void InjectKeyDown(Key key);
    static void InjectKeyUp(Key key);
    // Down and up within the same next frame.
    static void InjectKeyPress(Key key);
    static void InjectInputString(std::string text);
    static void InjectMouseButton(int button, bool down);
    static void InjectMousePosition(Vector3 position);
    static void InjectMouseScroll(Vector2 delta);
    static void InjectTouch(const Touch& touch);
    static void InjectAxis(std::string_view name, float value);

    static void Reset();

private:
    friend class Engine;
    static void BeginFrame();
};

}  // namespace engine
