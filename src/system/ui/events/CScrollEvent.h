#pragma once
// Each drag step raises eventID with btnKey through the gateway.

#include <string>

#include "engine/SwitchableComponent.h"

class CScrollEvent : public engine::SwitchableComponent {
public:
    std::string eventID;
    std::string btnKey;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    void CopyFrom(const engine::Component& source) override;
};
