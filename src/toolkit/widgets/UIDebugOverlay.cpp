#include "toolkit/widgets/UIDebugOverlay.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/text/UILabel.h"

namespace toolkit {

using engine::GameObject;
using engine::Key;

namespace {

struct State {
    std::vector<UIDebugOverlay*> overlays;
    std::deque<std::string> lines;
    bool raycast = false;
    std::string lastEvent;
    engine::Ref<GameObject> lastTarget;
};

State& S() {
    static State s;
    return s;
}

std::string PathOf(const GameObject* go) {
    if (!go) return "none";
    std::string path = go->GetName();
    for (const GameObject* p = go->GetParentObject(); p; p = p->GetParentObject()) path = p->GetName() + "/" + path;
    return path;
}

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
    if (name == UIMessage::Hover || name == UIMessage::Select) return;
    State& s = S();
    s.lastEvent.assign(name);
    s.lastEvent += ArgText(arg);
    s.lastTarget = engine::Ref<GameObject>(go);
}

std::string KeyName(Key k) {
    const int v = static_cast<int>(k);
    if (v >= static_cast<int>(Key::A) && v <= static_cast<int>(Key::Z)) return std::string(1, char('A' + v - 97));
    if (v >= static_cast<int>(Key::Alpha0) && v <= static_cast<int>(Key::Alpha9))
        return std::string(1, char('0' + v - 48));
    if (v >= static_cast<int>(Key::Keypad0) && v <= static_cast<int>(Key::Keypad9))
        return "Keypad" + std::to_string(v - 256);
    if (v >= static_cast<int>(Key::F1) && v <= static_cast<int>(Key::F12)) return "F" + std::to_string(v - 281);
    if (v >= static_cast<int>(Key::Mouse0) && v <= static_cast<int>(Key::Mouse6))
        return "Mouse" + std::to_string(v - 323);
    static const std::pair<Key, const char*> kNames[] = {
        {Key::Backspace, "Backspace"},
        {Key::Tab, "Tab"},
        {Key::Return, "Return"},
        {Key::Pause, "Pause"},
        {Key::Escape, "Escape"},
        {Key::Space, "Space"},
        {Key::Comma, "Comma"},
        {Key::Minus, "Minus"},
        {Key::Period, "Period"},
        {Key::Slash, "Slash"},
        {Key::Equals, "Equals"},
        {Key::Delete, "Delete"},
        {Key::KeypadEnter, "KeypadEnter"},
        {Key::UpArrow, "UpArrow"},
        {Key::DownArrow, "DownArrow"},
        {Key::RightArrow, "RightArrow"},
        {Key::LeftArrow, "LeftArrow"},
        {Key::Insert, "Insert"},
        {Key::Home, "Home"},
        {Key::End, "End"},
        {Key::PageUp, "PageUp"},
        {Key::PageDown, "PageDown"},
        {Key::RightShift, "RightShift"},
        {Key::LeftShift, "LeftShift"},
        {Key::RightControl, "RightControl"},
        {Key::LeftControl, "LeftControl"},
        {Key::RightAlt, "RightAlt"},
        {Key::LeftAlt, "LeftAlt"},
        {Key::Menu, "Menu"},
    };
    for (const auto& [code, n] : kNames)
        if (code == k) return n;
    return {};
}

}  // namespace

UIDebugOverlay* UIDebugOverlay::instance() { return S().overlays.empty() ? nullptr : S().overlays.back(); }

bool UIDebugOverlay::debugRaycast() { return S().raycast; }

void UIDebugOverlay::SetDebugRaycast(bool on) {
    S().raycast = on;
    UICamera::onNotify = on ? &Record : nullptr;
}

void UIDebugOverlay::Log(const std::string& text) {
    State& s = S();
    s.lines.push_back(text);
    while (s.lines.size() > kMaxLines) s.lines.pop_front();
    engine::Log::Info("[UI] " + text);
}

void UIDebugOverlay::Clear() {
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
    GameObject* under = UICamera::list().empty() ? nullptr : UICamera::Raycast(UICamera::lastTouchPosition);
    UICamera::lastWorldPosition = world;
    std::string out = "Object: " + PathOf(under) + "\nEvent: ";
    out += s.lastEvent.empty() ? std::string("none") : s.lastEvent + " on " + PathOf(s.lastTarget.get());
    out += "\nKeys:";
    std::string keys;
    for (int v = 1; v <= static_cast<int>(Key::Mouse6); ++v) {
        const Key k = static_cast<Key>(v);
        if (!engine::Input::GetKey(k)) continue;
        const std::string n = KeyName(k);
        if (!n.empty()) keys += " " + n;
    }
    out += keys.empty() ? std::string(" none") : keys;
    return out;
}

void UIDebugOverlay::Refresh() {
    if (instance() != this) return;
    std::string t;
    if (S().raycast) {
        const std::string block = DescribePointer();
        if (block != mLoggedBlock) {
            mLoggedBlock = block;
            std::string oneLine = block;
            std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
            engine::Log::Info("[UI debug] " + oneLine);
        }
        t = block;
    } else {
        mLoggedBlock.clear();
    }
    for (const std::string& l : S().lines) {
        if (!t.empty()) t += '\n';
        t += l;
    }
    if (t == mText) return;
    mText = t;
    if (engine::Ref<UILabel> label = GetGameObject()->GetComponentInChildren<UILabel>(true)) label->SetText(mText);
}

void UIDebugOverlay::OnEnable() {
    auto& o = S().overlays;
    if (std::find(o.begin(), o.end(), this) == o.end()) o.push_back(this);
}

void UIDebugOverlay::OnDisable() {
    auto& o = S().overlays;
    o.erase(std::remove(o.begin(), o.end(), this), o.end());
}

}  // namespace toolkit
