#pragma once
// A countdown: once `time` has run out, eventID is raised with targetKey,
// once (the countdown has no end state to come back from).

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"

class CSaveTime : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CSaveTime>& f);

    float time = 0;
    std::string eventID;
    std::string targetKey;
    bool isTrigger = true;

    bool isSend = false;

protected:
    void Update() override;
};
