#pragma once
// When a helper component acts on the UI camera's messages to its object:
// on a click, on hover, press, select or a toggle's change (either way, or
// only on the way on or off). A toggle reports through its change list.

#include <string_view>

#include "engine/Message.h"

namespace toolkit {

enum class TriggerOn {
    Click,
    Hover,
    HoverOn,
    HoverOff,
    Press,
    PressOn,
    PressOff,
    Toggle,
    ToggleOn,
    ToggleOff,
    DoubleClick,
    Select,
    SelectOn,
    SelectOff,
};
inline constexpr int kLastTriggerOn = static_cast<int>(TriggerOn::SelectOff);

struct TriggerMatch {
    bool fires = false;
    // The state the message reports (true for clicks): with a two-way
    // trigger (Hover, Press, Toggle, Select) the helper plays forward on
    // true and back on false; one-way triggers always play forward.
    bool forward = true;
};

// A message (OnClick, OnDoubleClick, OnHover, OnPress, OnSelect) against a
// condition. Toggle conditions never match messages (see MatchToggle).
inline TriggerMatch MatchMessage(TriggerOn t, std::string_view name, const engine::MessageArg& arg) {
    const bool* b = std::get_if<bool>(&arg);
    auto twoWay = [&](TriggerOn both, TriggerOn on, TriggerOn off) -> TriggerMatch {
        if (!b) return {};
        if (t == both) return {true, *b};
        if (t == on) return {*b, true};
        if (t == off) return {!*b, true};
        return {};
    };
    if (name == "OnClick") return {t == TriggerOn::Click, true};
    if (name == "OnDoubleClick") return {t == TriggerOn::DoubleClick, true};
    if (name == "OnHover") return twoWay(TriggerOn::Hover, TriggerOn::HoverOn, TriggerOn::HoverOff);
    if (name == "OnPress") return twoWay(TriggerOn::Press, TriggerOn::PressOn, TriggerOn::PressOff);
    if (name == "OnSelect") return twoWay(TriggerOn::Select, TriggerOn::SelectOn, TriggerOn::SelectOff);
    return {};
}

inline TriggerMatch MatchToggle(TriggerOn t, bool value) {
    if (t == TriggerOn::Toggle) return {true, value};
    if (t == TriggerOn::ToggleOn) return {value, true};
    if (t == TriggerOn::ToggleOff) return {!value, true};
    return {};
}

inline bool IsToggleTrigger(TriggerOn t) {
    return t == TriggerOn::Toggle || t == TriggerOn::ToggleOn || t == TriggerOn::ToggleOff;
}

}  // namespace toolkit
