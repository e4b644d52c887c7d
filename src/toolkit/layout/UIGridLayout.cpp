/*
 * Places child objects on a fixed grid by writing their local positions. GetChildList picks and
 * orders the children, Reposition gives each a cell, then notifies the scroll view above and the
 * onReposition callback.
 */
#include "toolkit/layout/UIGridLayout.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/layout/UIScrollView.h"

namespace toolkit {

void UIGridLayout::DeclareFields(engine::Fields<UIGridLayout>& f) {
    f.Field("arrangement", &UIGridLayout::arrangement)
        .Field("sorting", &UIGridLayout::sorting)
        .Field("cellWidth", &UIGridLayout::cellWidth)
        .Field("cellHeight", &UIGridLayout::cellHeight)
        .Field("maxPerLine", &UIGridLayout::maxPerLine)
        .Field("hideInactive", &UIGridLayout::hideInactive);
}

bool UIGridLayout::SortByName(const engine::Transform* a, const engine::Transform* b) {
    return a->GetGameObject()->GetName() < b->GetGameObject()->GetName();
}

std::vector<engine::Transform*> UIGridLayout::GetChildList() const {
    std::vector<engine::Transform*> out;
    const engine::Transform* t = GetTransform();
    for (int i = 0; i < t->GetChildCount(); ++i) {
        engine::Transform* c = t->GetChild(i);
        if (hideInactive && !c->GetGameObject()->GetActiveSelf()) continue;
        out.push_back(c);
    }
    // The stable sort keeps children with equal names in hierarchy order.
    if (sorting == Sorting::Alphabetic) std::stable_sort(out.begin(), out.end(), SortByName);
    return out;
}

void UIGridLayout::Reposition() {
    // Cleared first, so that a new request made by the onReposition handler survives until a later
    // Update.
    mReposition = false;
    // x counts along a line and y counts the lines. In a horizontal grid of 200 by 200 cells with
    // maxPerLine 3, the fifth child has x 1 and y 1 and lands at (200, -200).
    int x = 0, y = 0;
    for (engine::Transform* c : GetChildList()) {
        const float z = c->GetLocalPosition().z;
        if (arrangement == Arrangement::Horizontal)
            c->SetLocalPosition({cellWidth * x, -cellHeight * y, z});
        else
            c->SetLocalPosition({cellWidth * y, -cellHeight * x, z});
        if (++x >= maxPerLine && maxPerLine > 0) {
            x = 0;
            ++y;
        }
    }
    // The content changed size: the scroll view above recomputes its bounds.
    if (engine::GameObject* parent = GetGameObject()->GetParentObject())
        if (engine::Ref<UIScrollView> sv = parent->GetComponentInParent<UIScrollView>()) sv->UpdateScrollbars(true);
    if (onReposition) onReposition();
}

void UIGridLayout::Start() { Reposition(); }

void UIGridLayout::Update() {
    if (mReposition) Reposition();
}

}  // namespace toolkit
