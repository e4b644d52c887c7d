#pragma once
// Springs a panel's object to a local position while moving its clip offset
// the other way, so the clip region stays where it is on screen and only the
// content slides (how scroll views move).

#include <functional>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Vector3.h"

namespace toolkit {

class UIPanelSpring : public engine::SwitchableComponent {
public:
    engine::Vector3 target;
    float strength = 10;
    std::function<void()> onFinished;

    // Starts (or retargets) the spring on go, adding the component when missing.
    static engine::Ref<UIPanelSpring> Begin(engine::GameObject* go, engine::Vector3 pos, float strength);
    // One frame of dt seconds; LateFrame does it with the frame's delta.
    void Advance(float dt);
    static void DeclareFields(engine::Fields<UIPanelSpring>& f);

protected:
    void Update() override;
};

}  // namespace toolkit
