/*
 * Keeps the shared list of enabled hit boxes, joined in OnEnable and left in OnDisable, and finds
 * the widget that gives a box its depth.
 */
#include "toolkit/input/UIHitBox.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

namespace {
// A local static is built on first use, so no box can register before the vector exists.
std::vector<UIHitBox*>& Boxes() {
    static std::vector<UIHitBox*> boxes;
    return boxes;
}
}  // namespace

const std::vector<UIHitBox*>& UIHitBox::list() { return Boxes(); }

UIWidget* UIHitBox::FindWidget() const {
    mWidget = GetGameObject()->GetComponent<UIWidget>();
    return mWidget.get();
}

int UIHitBox::depth() const {
    UIWidget* w = widget();
    return w ? w->raycastDepth() : 0;
}

void UIHitBox::OnEnable() {
    // A repeated enable must not list the box twice.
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
