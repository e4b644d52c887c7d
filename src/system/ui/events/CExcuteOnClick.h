#pragma once
// A click runs the onClick delegates; nothing reaches the scripts.

#include "engine/Behaviour.h"
#include "toolkit/input/UIDelegate.h"

class CExcuteOnClick : public engine::Behaviour {
public:
    toolkit::UIDelegate onClick;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
};
