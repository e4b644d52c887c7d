#pragma once
// On the avatar-select screen: a vertical swipe over the widget switches the
// avatar tab. The first drag step of a press tells the scripts a tab swipe
// began; the release reports the direction of the last drag step, up ("1")
// or down ("2"), when it leans more than the threshold.

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"

class CAvatarTab : public engine::SwitchableComponent {
public:
    static constexpr float kSwipeDot = 0.2f;
    static constexpr const char* kViewName = "ui_MainUI";
    static constexpr const char* kTabFunction = "ava_select.AvatarTab";
    static constexpr const char* kOpFunction = "ava_select.SetCurrOpIsTab";

    float mDot = 0;
    bool mFlag = false;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
};
