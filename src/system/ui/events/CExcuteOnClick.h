#pragma once
// A click runs the onClick delegates; nothing reaches the scripts.

#include "engine/SwitchableComponent.h"
#include "toolkit/input/UIDelegate.h"

class CExcuteOnClick : public engine::SwitchableComponent {
public:
    toolkit::UIDelegate onClick;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
};
