#pragma once
// On a widget with a hit box: feeds a UICameraPan the presses, drags and
// wheel turns the widget receives.

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/input/UICameraPan.h"

namespace toolkit {

class UICameraPanSurface : public engine::SwitchableComponent {
public:
    // The camera moved; without one, the pan on the main camera when it starts.
    engine::Ref<UICameraPan> target;

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UICameraPanSurface>& f);

protected:
    void Start() override;
};

}  // namespace toolkit
