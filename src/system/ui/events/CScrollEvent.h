#pragma once
// Each drag step raises eventID with btnKey through the gateway.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"

class CScrollEvent : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CScrollEvent>& f);

    std::string eventID;
    std::string btnKey;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
};
