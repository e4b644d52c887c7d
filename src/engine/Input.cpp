/*
 * Buffers injected input and publishes it one frame at a time. The Inject methods write only to
 * the queued half of one shared state, and the getters read the current half, so values stay
 * steady between two BeginFrame calls. BeginFrame moves the queue over: key events are replayed in
 * order, scroll and text accumulated since the last frame are handed on, and touches are merged by
 * finger. Mouse buttons are stored as key codes in the same sets as the keyboard.
 */
#include "engine/Input.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace engine {

namespace {

struct KeyEvent {
    int code;
    bool down;
};

struct InputState {
    // current frame
    std::set<int> held, down, up;
    std::string inputString;
    Vector3 mouse;
    Vector3 mouseDelta;
    Vector2 scroll;
    std::vector<Touch> touches;
    std::map<std::string, float, std::less<>> axes;
    bool multiTouch = true;
    // queued for the next frame
    std::vector<KeyEvent> keyEvents;
    std::string pendingString;
    // Tells an injected position from none at all, since any position, zero included, is a valid
    // one.
    bool mouseMoved = false;
    Vector3 pendingMouse;
    Vector2 pendingScroll;
    std::vector<Touch> pendingTouches;
    std::map<std::string, float, std::less<>> pendingAxes;
};

InputState& S() {
    static InputState s;
    return s;
}

// Callers check that button is 0 to 6 first; other values would land on unrelated key codes.
int MouseCode(int button) { return static_cast<int>(Key::Mouse0) + button; }

}  // namespace

bool Input::GetKey(Key key) { return S().held.count(static_cast<int>(key)) > 0; }
bool Input::GetKeyDown(Key key) { return S().down.count(static_cast<int>(key)) > 0; }
bool Input::GetKeyUp(Key key) { return S().up.count(static_cast<int>(key)) > 0; }
// The down set is checked as well because a key pressed and released within one frame is no longer
// held.
bool Input::GetAnyKey() { return !S().held.empty() || !S().down.empty(); }
bool Input::GetAnyKeyDown() { return !S().down.empty(); }
const std::string& Input::GetInputString() { return S().inputString; }

bool Input::GetMouseButton(int button) {
    return button >= 0 && button < 7 && GetKey(static_cast<Key>(MouseCode(button)));
}
bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < 7 && GetKeyDown(static_cast<Key>(MouseCode(button)));
}
bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < 7 && GetKeyUp(static_cast<Key>(MouseCode(button)));
}
Vector3 Input::GetMousePosition() { return S().mouse; }
Vector3 Input::GetMouseDelta() { return S().mouseDelta; }
Vector2 Input::GetMouseScrollDelta() { return S().scroll; }

int Input::GetTouchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
    auto& t = S().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)];
}
bool Input::GetMultiTouchEnabled() { return S().multiTouch; }
// The flag changes at once, but surplus touches are dropped only at the next BeginFrame.
void Input::SetMultiTouchEnabled(bool on) { S().multiTouch = on; }

float Input::GetAxis(std::string_view name) {
    auto it = S().axes.find(name);
    return it == S().axes.end() ? 0.0f : it->second;
}
float Input::GetAxisRaw(std::string_view name) { return GetAxis(name); }

void Input::InjectKeyDown(Key key) { S().keyEvents.push_back({static_cast<int>(key), true}); }
void Input::InjectKeyUp(Key key) { S().keyEvents.push_back({static_cast<int>(key), false}); }
void Input::InjectKeyPress(Key key) {
    InjectKeyDown(key);
    InjectKeyUp(key);
}
void Input::InjectInputString(std::string text) { S().pendingString += text; }
void Input::InjectMouseButton(int button, bool down) {
    if (button < 0 || button >= 7) return;
    S().keyEvents.push_back({MouseCode(button), down});
}
void Input::InjectMousePosition(Vector3 position) {
    S().pendingMouse = position;
    S().mouseMoved = true;
}
// Deltas add up until the next frame, while for positions and axes the last injected value wins.
void Input::InjectMouseScroll(Vector2 delta) { S().pendingScroll += delta; }
void Input::InjectTouch(const Touch& touch) { S().pendingTouches.push_back(touch); }
void Input::InjectAxis(std::string_view name, float value) { S().pendingAxes[std::string(name)] = value; }

void Input::BeginFrame() {
    InputState& s = S();
    s.down.clear();
    s.up.clear();
    for (const KeyEvent& e : s.keyEvents) {
        if (e.down) {
            // Only a key that was not held counts as going down, so a repeated down event does not
            // trigger GetKeyDown again. A down and up in one frame leaves the key in both down and
            // up but not in held; an up for a key that was not down is ignored.
            if (s.held.insert(e.code).second) s.down.insert(e.code);
        } else if (s.held.erase(e.code) > 0 || s.down.count(e.code)) {
            s.up.insert(e.code);
        }
    }
    s.keyEvents.clear();
    s.inputString.swap(s.pendingString);
    s.pendingString.clear();
    // Must be computed before mouse is overwritten. From x = 100, injecting 130 and then 150 in
    // one frame gives a delta of 50.
    s.mouseDelta = s.mouseMoved ? s.pendingMouse - s.mouse : Vector3::zero();
    if (s.mouseMoved) s.mouse = s.pendingMouse;
    s.mouseMoved = false;
    s.scroll = s.pendingScroll;
    s.pendingScroll = {};
    // Merged, not swapped, so an axis without a new value keeps its old one.
    for (auto& [name, v] : s.pendingAxes) s.axes[name] = v;
    s.pendingAxes.clear();

    // Fingers that ended last frame are gone; the others stay put unless updated.
    std::erase_if(s.touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // Has to run before the queued touches are merged, or it would overwrite their new phases and
    // deltas.
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    for (const Touch& in : s.pendingTouches) {
        auto it =
            std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& t) { return t.fingerId == in.fingerId; });
        // Several updates of one finger in a frame collapse to the last one.
        if (it != s.touches.end())
            *it = in;
        else
            s.touches.push_back(in);
    }
    s.pendingTouches.clear();
    // Keeps the touch that has been in the list longest.
    if (!s.multiTouch && s.touches.size() > 1) s.touches.resize(1);
}

// Also discards queued input and turns multi-touch back on.
void Input::Reset() { S() = InputState{}; }

}  // namespace engine
