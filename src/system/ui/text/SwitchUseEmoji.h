#pragma once
// A click on its widget toggles the emojis of a label.

#include "engine/Behaviour.h"
#include "toolkit/text/UILabel.h"

class SwitchUseEmoji : public engine::Behaviour {
public:
    engine::Ref<toolkit::UILabel> label;
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
};
