#pragma once
// Keeps its object at a side or corner of a container widget (or of the
// view of the camera that draws it), moved by a share of the container's
// size and a pixel offset. Runs every frame, or once when runOnlyOnce.

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Vector2.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

class UIPinToSide : public engine::SwitchableComponent {
public:
    UIWidget::Pivot side = UIWidget::Pivot::Center;
    engine::Ref<UIWidget> container;
    engine::Vector2 relativeOffset;
    engine::Vector2 pixelOffset;
    bool runOnlyOnce = false;

    void Apply();
    static void DeclareFields(engine::Fields<UIPinToSide>& f);

protected:
    void Update() override;

private:
    bool mDone = false;
};

}  // namespace toolkit
