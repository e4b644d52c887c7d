#pragma once
// A countdown that raises a script event and runs its end actions at zero,
// when stopped, and when disabled.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/input/UIDelegate.h"

class CAnimTimer : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CAnimTimer>& f);

    float time = 0;
    std::string targetKey;
    std::string eventID;
    toolkit::UIDelegate onEnd;
    bool isTrigger = false;
    float curLeftTime = 0;

    void Trigger() {
        curLeftTime = time;
        isTrigger = true;
    }
    void Pause() { isTrigger = false; }
    void resume() { isTrigger = true; }
    void Stop();
    bool IsRunning() const { return isTrigger; }

protected:
    void Update() override;
    // Disabling a running countdown ends it; an idle one (never triggered,
    // already ended, or an object torn down with its scene) raises nothing.
    void OnDisable() override {
        if (isTrigger) Stop();
    }
};
