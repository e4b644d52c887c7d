#pragma once
// A click after a recorded touch queues {press position, targetKey} for
// HandleEvent. Each click queues a fresh array, so two clicks delivered in
// one frame keep their own values.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"

class CSendPosEvent : public engine::SwitchableComponent {
public:
    std::string eventID;
    std::string targetKey;
    bool triggerByThis = true;

    engine::Vector3 mClickPos;
    bool isClickPos = false;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    void CopyFrom(const engine::Component& source) override;

protected:
    void Update() override;
};
