#pragma once
// A click raises eventID with targetKey through the gateway.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"

class CSendEvent : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CSendEvent>& f);

    std::string eventID;
    std::string targetKey;
    bool triggerByThis = true;

    void sendEvent();
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
};
