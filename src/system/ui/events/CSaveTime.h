#pragma once
// A countdown: once `time` has run out, eventID is raised with targetKey,
// once (the countdown has no end state to come back from).

#include <string>

#include "engine/SwitchableComponent.h"

class CSaveTime : public engine::SwitchableComponent {
public:
    float time = 0;
    std::string eventID;
    std::string targetKey;
    bool isTrigger = true;

    bool isSend = false;

    void CopyFrom(const engine::Component& source) override;

protected:
    void Update() override;
};
