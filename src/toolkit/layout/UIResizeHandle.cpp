#include "toolkit/layout/UIResizeHandle.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/input/UIMessage.h"

namespace toolkit {

void UIResizeHandle::DeclareFields(engine::Fields<UIResizeHandle>& f) {
    f.Field("target", &UIResizeHandle::target)
        .Field("pivot", &UIResizeHandle::pivot)
        .Field("minWidth", &UIResizeHandle::minWidth)
        .Field("minHeight", &UIResizeHandle::minHeight)
        .Field("maxWidth", &UIResizeHandle::maxWidth)
        .Field("maxHeight", &UIResizeHandle::maxHeight);
}

void UIResizeHandle::Resize(engine::Vector2 delta) {
    UIWidget* w = target.get();
    if (!w) return;
    const engine::Vector2 side = UIWidget::PivotOffset(pivot);  // 0 left/bottom, 1 right/top
    const engine::Vector2 po = w->pivotOffset();
    engine::Vector3 pos = w->GetTransform()->GetLocalPosition();
    auto axis = [](float side, float d, float po, int size, int mn, int mx, float* p) {
        if (side == 0.5f) return size;
        const int want = static_cast<int>(std::lround(size + (side == 1 ? d : -d)));
        const int now = std::clamp(want, mn, std::max(mn, mx));
        const int grown = now - size;
        // The far edge keeps its place: the pivot moves by its share of the growth.
        *p += side == 1 ? po * grown : -(1 - po) * grown;
        return now;
    };
    const int width = axis(side.x, delta.x, po.x, w->width(), minWidth, maxWidth, &pos.x);
    const int height = axis(side.y, delta.y, po.y, w->height(), minHeight, maxHeight, &pos.y);
    w->SetDimensions(width, height);
    w->GetTransform()->SetLocalPosition(pos);
}

bool UIResizeHandle::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name != UIMessage::Drag || !IsActiveAndEnabled()) return false;
    const engine::Vector2* d = std::get_if<engine::Vector2>(&arg);
    // Screen pixels, taken as local units: one unit is one pixel under a
    // root sized to the screen.
    if (d && target) Resize(*d);
    return true;
}

}  // namespace toolkit
