#pragma once
// Each drag step raises eventID with btnKey through the gateway.

#include <string>

#include "engine/Behaviour.h"

class CScrollEvent : public engine::Behaviour {
public:
    std::string eventID;
    std::string btnKey;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    void CopyFrom(const engine::Component& source) override;
};
