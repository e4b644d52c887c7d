#include "toolkit/input/UIHitBox.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

namespace {
std::vector<UIHitBox*>& Boxes() {
    static std::vector<UIHitBox*> boxes;
    return boxes;
}
}  // namespace

const std::vector<UIHitBox*>& UIHitBox::list() { return Boxes(); }

UIWidget* UIHitBox::widget() const {
    if (!mWidget) mWidget = GetGameObject()->GetComponent<UIWidget>();
    return mWidget.get();
}

void UIHitBox::GetLocalRect(float* x0, float* y0, float* x1, float* y1) const {
    if (UIWidget* w = autoResize ? widget() : nullptr) {
        const auto c = w->localCorners();
        *x0 = c[0].x, *y0 = c[0].y, *x1 = c[2].x, *y1 = c[2].y;
        return;
    }
    *x0 = center.x - size.x / 2, *x1 = center.x + size.x / 2;
    *y0 = center.y - size.y / 2, *y1 = center.y + size.y / 2;
}

int UIHitBox::depth() const {
    UIWidget* w = widget();
    return w ? w->raycastDepth() : 0;
}

void UIHitBox::OnEnable() {
    if (std::find(Boxes().begin(), Boxes().end(), this) == Boxes().end()) Boxes().push_back(this);
}

void UIHitBox::OnDisable() {
    auto& l = Boxes();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void UIHitBox::DeclareFields(engine::Fields<UIHitBox>& f) {
    f.Field("autoResize", &UIHitBox::autoResize).Field("center", &UIHitBox::center).Field("size", &UIHitBox::size);
}

}  // namespace toolkit
