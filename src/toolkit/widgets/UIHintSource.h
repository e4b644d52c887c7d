#pragma once
// On a widget: asks the hint box to show its text near the pointer after a
// while of hovering (see UIHintBox).

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Vector3.h"
#include "toolkit/widgets/UIHintBox.h"

namespace toolkit {

class UIHintSource : public engine::SwitchableComponent {
public:
    std::string text;
    float delay = 0.5f;
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIHintSource>& f);

protected:
    void Update() override;
    void OnDisable() override;

private:
    bool mHover = false;
    bool mShown = false;
    float mSince = 0;
};

}  // namespace toolkit
