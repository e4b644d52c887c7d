#pragma once
// Sizes its widget to a share of a container widget (or the camera's view)
// on the chosen axes, plus a border in pixels.

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Vector2.h"
#include "toolkit/layout/UIPinToSide.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

class UIFitToSide : public engine::SwitchableComponent {
public:
    enum class Style { None, Horizontal, Vertical, Both };
    Style style = Style::Both;
    engine::Ref<UIWidget> container;
    engine::Vector2 relativeSize{1, 1};
    engine::Vector2 border;
    bool runOnlyOnce = false;

    void Apply();
    static void DeclareFields(engine::Fields<UIFitToSide>& f);

protected:
    void Update() override;

private:
    bool mDone = false;
};

}  // namespace toolkit
