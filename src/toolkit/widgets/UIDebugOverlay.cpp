/*
 * Shows recent UI log lines on a label and, with raycast debugging on, the object under the
 * pointer, the last UI event and the keys held. The overlays share one State; the most recently
 * enabled one is the instance, and Refresh does nothing on the others. Log fills the shared lines,
 * while SetDebugRaycast hooks Record into UICamera::onNotify to note events. Refresh joins the
 * pointer report and the lines, and touches the label when the text has changed.
 */
#include "toolkit/widgets/UIDebugOverlay.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/text/UILabel.h"

namespace toolkit {

using engine::GameObject;
using engine::KeyCode;

namespace {

// Shared by the overlays and the static methods, so lines logged while no overlay is enabled are
// still there for the next one.
struct State {
    std::vector<UIDebugOverlay*> overlays;
    std::deque<std::string> lines;
    bool raycast = false;
    std::string lastEvent;
    engine::Ref<GameObject> lastTarget;
};

// Built on first use, so it is ready even for a call made during static initialisation of another
// source file.
State& S() {
    static State s;
    return s;
}

// Walks up the parents and puts each name in front, giving for example "Root/Panel/Button"; a null
// object gives "none".
std::string PathOf(const GameObject* go) {
    if (!go) return "none";
    std::string path = go->GetName();
    for (const GameObject* p = go->GetParentObject(); p; p = p->GetParentObject()) path = p->GetName() + "/" + path;
    return path;
}

// Formats the argument by the type it holds: true gives "(true)", 3 gives "(3)" and a vector gives
// "(1.5, 2)". A type not tested here gives an empty text, so the event name stands alone.
std::string ArgText(const engine::MessageArg& arg) {
    char buf[64];
    if (const bool* b = std::get_if<bool>(&arg)) return *b ? "(true)" : "(false)";
    if (const int* i = std::get_if<int>(&arg)) return "(" + std::to_string(*i) + ")";
    if (const float* f = std::get_if<float>(&arg)) {
        std::snprintf(buf, sizeof buf, "(%g)", static_cast<double>(*f));
        return buf;
    }
    if (const engine::Vector2* v = std::get_if<engine::Vector2>(&arg)) {
        std::snprintf(buf, sizeof buf, "(%g, %g)", static_cast<double>(v->x), static_cast<double>(v->y));
        return buf;
    }
    if (const std::string* s = std::get_if<std::string>(&arg)) return "(\"" + *s + "\")";
    if (const auto* g = std::get_if<engine::Ref<GameObject>>(&arg)) return "(" + PathOf(g->get()) + ")";
    return {};
}

void Record(GameObject* go, std::string_view name, const engine::MessageArg& arg) {
    // Hover and select notices follow every pointer move and press; they
    // would hide the event that caused them.
    if (name == "OnHover" || name == "OnSelect") return;
    State& s = S();
    s.lastEvent.assign(name);
    s.lastEvent += ArgText(arg);
    s.lastTarget = engine::Ref<GameObject>(go);
}

// Names a key for the report. Letters, digits, keypad digits, function keys and mouse buttons are
// computed from their codes, which relies on each group being consecutive; the rest come from the
// table.
std::string KeyName(KeyCode k) {
    const int v = static_cast<int>(k);
    if (v >= static_cast<int>(KeyCode::A) && v <= static_cast<int>(KeyCode::Z))
        return std::string(1, char('A' + v - 97));
    if (v >= static_cast<int>(KeyCode::Alpha0) && v <= static_cast<int>(KeyCode::Alpha9))
        return std::string(1, char('0' + v - 48));
    if (v >= static_cast<int>(KeyCode::Keypad0) && v <= static_cast<int>(KeyCode::Keypad9))
        return "Keypad" + std::to_string(v - 256);
    // The offset is one below F1, so code 284 gives "F3".
    if (v >= static_cast<int>(KeyCode::F1) && v <= static_cast<int>(KeyCode::F12)) return "F" + std::to_string(v - 281);
    if (v >= static_cast<int>(KeyCode::Mouse0) && v <= static_cast<int>(KeyCode::Mouse6))
        return "Mouse" + std::to_string(v - 323);
    static const std::pair<KeyCode, const char*> kNames[] = {
        {KeyCode::Backspace, "Backspace"},
        {KeyCode::Tab, "Tab"},
        {KeyCode::Return, "Return"},
        {KeyCode::Pause, "Pause"},
        {KeyCode::Escape, "Escape"},
        {KeyCode::Space, "Space"},
        {KeyCode::Comma, "Comma"},
        {KeyCode::Minus, "Minus"},
        {KeyCode::Period, "Period"},
        {KeyCode::Slash, "Slash"},
        {KeyCode::Equals, "Equals"},
        {KeyCode::Delete, "Delete"},
        {KeyCode::KeypadEnter, "KeypadEnter"},
        {KeyCode::UpArrow, "UpArrow"},
        {KeyCode::DownArrow, "DownArrow"},
        {KeyCode::RightArrow, "RightArrow"},
        {KeyCode::LeftArrow, "LeftArrow"},
        {KeyCode::Insert, "Insert"},
        {KeyCode::Home, "Home"},
        {KeyCode::End, "End"},
        {KeyCode::PageUp, "PageUp"},
        {KeyCode::PageDown, "PageDown"},
        {KeyCode::RightShift, "RightShift"},
        {KeyCode::LeftShift, "LeftShift"},
        {KeyCode::RightControl, "RightControl"},
        {KeyCode::LeftControl, "LeftControl"},
        {KeyCode::RightAlt, "RightAlt"},
        {KeyCode::LeftAlt, "LeftAlt"},
        {KeyCode::Menu, "Menu"},
    };
    for (const auto& [code, n] : kNames)
        if (code == k) return n;
    // Keys without a name give an empty text, which DescribePointer leaves out.
    return {};
}

}  // namespace

UIDebugOverlay* UIDebugOverlay::instance() { return S().overlays.empty() ? nullptr : S().overlays.back(); }

bool UIDebugOverlay::debugRaycast() { return S().raycast; }

void UIDebugOverlay::SetDebugRaycast(bool on) {
    S().raycast = on;
    // Switching off removes the hook, so no more events are recorded, but the last one stays until
    // Clear.
    UICamera::onNotify = on ? &Record : nullptr;
}

void UIDebugOverlay::Log(const std::string& text) {
    State& s = S();
    // Drops the oldest lines once there are more than kMaxLines; the engine log below still gets
    // the full history.
    s.lines.push_back(text);
    while (s.lines.size() > kMaxLines) s.lines.pop_front();
    engine::Log::Info("[UI] " + text);
}

void UIDebugOverlay::Clear() {
    // Empties the shared state; the label keeps its old text until the next Refresh.
    State& s = S();
    s.lines.clear();
    s.lastEvent.clear();
    s.lastTarget = nullptr;
}

const std::deque<std::string>& UIDebugOverlay::lines() { return S().lines; }

std::string UIDebugOverlay::DescribePointer() {
    State& s = S();
    // The hit test remembers its world point; this look must not move it.
    const engine::Vector3 world = UICamera::lastWorldPosition;
    // The hit test is skipped when there is no UI camera, and the object is then reported as
    // "none".
    GameObject* under = UICamera::list().empty() ? nullptr : UICamera::Raycast(UICamera::lastTouchPosition);
    UICamera::lastWorldPosition = world;
    std::string out = "Object: " + PathOf(under) + "\nEvent: ";
    out += s.lastEvent.empty() ? std::string("none") : s.lastEvent + " on " + PathOf(s.lastTarget.get());
    out += "\nKeys:";
    std::string keys;
    // Starts at 1 to leave out code 0 and tries each value up to the last mouse button; values
    // that match no key name add nothing.
    for (int v = 1; v <= static_cast<int>(KeyCode::Mouse6); ++v) {
        const KeyCode k = static_cast<KeyCode>(v);
        if (!engine::Input::GetKey(k)) continue;
        const std::string n = KeyName(k);
        if (!n.empty()) keys += " " + n;
    }
    out += keys.empty() ? std::string(" none") : keys;
    return out;
}

void UIDebugOverlay::Refresh() {
    // An overlay that is no longer the instance keeps the text it last showed.
    if (instance() != this) return;
    std::string t;
    if (S().raycast) {
        const std::string block = DescribePointer();
        // Logs the report when it differs from the last one logged, so a still pointer does not
        // fill the log on each refresh.
        if (block != mLoggedBlock) {
            mLoggedBlock = block;
            std::string oneLine = block;
            std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
            engine::Log::Info("[UI debug] " + oneLine);
        }
        t = block;
    } else {
        // Forgotten while debugging is off, so switching it on again logs the first report even if
        // it is the same as before.
        mLoggedBlock.clear();
    }
    for (const std::string& l : S().lines) {
        if (!t.empty()) t += '\n';
        t += l;
    }
    // Avoids the label search and a text update when nothing changed.
    if (t == mText) return;
    mText = t;
    if (engine::Ref<UILabel> label = GetGameObject()->GetComponentInChildren<UILabel>(true)) label->SetText(mText);
}

void UIDebugOverlay::OnEnable() {
    auto& o = S().overlays;
    // The list order decides the instance, so a newly enabled overlay goes to the back; one
    // already listed is not added twice and keeps its place.
    if (std::find(o.begin(), o.end(), this) == o.end()) o.push_back(this);
}

void UIDebugOverlay::OnDisable() {
    auto& o = S().overlays;
    // The list holds plain pointers, so an overlay must leave it before it is destroyed. If it was
    // the instance, the one enabled before it takes over.
    o.erase(std::remove(o.begin(), o.end(), this), o.end());
}

}  // namespace toolkit
