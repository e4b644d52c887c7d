#pragma once
// A click after a recorded touch queues {press position, targetKey} for
// HandleEvent. Each click queues a fresh array, so two clicks delivered in
// one frame keep their own values.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Vector3.h"

class CSendPosEvent : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CSendPosEvent>& f);

    std::string eventID;
    std::string targetKey;
    bool triggerByThis = true;

    engine::Vector3 mClickPos;
    bool isClickPos = false;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Update() override;
};
