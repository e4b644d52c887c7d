#pragma once
// A click raises eventID with targetKey through the gateway.

#include <string>

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"

class CSendEvent : public engine::Behaviour {
public:
    static void DeclareFields(engine::Fields<CSendEvent>& f);

    std::string eventID;
    std::string targetKey;
    bool triggerByThis = true;

    void sendEvent();
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
};
