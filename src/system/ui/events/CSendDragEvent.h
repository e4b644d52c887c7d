#pragma once
// Queues each drag step's delta (a 2D vector) for HandleEvent, and the zero
// vector when the press ends.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"

class CSendDragEvent : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CSendDragEvent>& f);

    std::string eventID;
    std::string targetKey;
    bool triggerByThis = true;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
};
