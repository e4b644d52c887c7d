#pragma once
// A progress bar the player drags: a press or a drag on the bar (or its
// thumb) sets the value under the finger; the thumb follows the value.

#include "engine/ComponentRegistry.h"
#include "toolkit/widgets/UIProgressBar.h"

namespace toolkit {

class UISlider : public UIProgressBar {
public:
    engine::Ref<engine::Transform> thumb;
    void ForceUpdate() override;
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UISlider>& f);
};

}  // namespace toolkit
