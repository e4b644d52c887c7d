#pragma once
// A handle on a side or corner of a widget: dragging it resizes the widget
// within the minimum and maximum sizes while the opposite sides stay put.

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

class UIResizeHandle : public engine::SwitchableComponent {
public:
    engine::Ref<UIWidget> target;
    // The side or corner this handle sits on (Center moves nothing).
    UIWidget::Pivot pivot = UIWidget::Pivot::BottomRight;
    int minWidth = 20, minHeight = 20;
    int maxWidth = 100000, maxHeight = 100000;

    // Applies a drag of delta local units.
    void Resize(engine::Vector2 delta);
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIResizeHandle>& f);
};

}  // namespace toolkit
