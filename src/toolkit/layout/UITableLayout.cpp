/*
 * Lays out the table in two passes: the first measures each child and grows its column's width and
 * its row's height, the second turns running sums of those into positions. Start lays out at once,
 * while deferred requests raise a flag that Update consumes, so several in one frame cost one
 * layout. Once the children are placed, the enclosing scroll view's bars are refreshed and then
 * onReposition fires.
 */
#include "toolkit/layout/UITableLayout.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/UIKit.h"
#include "toolkit/layout/UIGridLayout.h"
#include "toolkit/layout/UIScrollView.h"

namespace toolkit {

void UITableLayout::DeclareFields(engine::Fields<UITableLayout>& f) {
    f.Field("columns", &UITableLayout::columns)
        .Field("direction", &UITableLayout::direction)
        .Field("sorting", &UITableLayout::sorting)
        .Field("padding", &UITableLayout::padding)
        .Field("hideInactive", &UITableLayout::hideInactive);
}

std::vector<engine::Transform*> UITableLayout::GetChildList() const {
    std::vector<engine::Transform*> out;
    const engine::Transform* t = GetTransform();
    for (int i = 0; i < t->GetChildCount(); ++i) {
        engine::Transform* c = t->GetChild(i);
        if (hideInactive && !c->GetGameObject()->GetActiveSelf()) continue;
        out.push_back(c);
    }
    // The stable sort keeps hierarchy order among children that compare equal.
    if (sorting == Sorting::Alphabetic) std::stable_sort(out.begin(), out.end(), UIGridLayout::SortByName);
    return out;
}

void UITableLayout::Reposition() {
    // Cleared first, so that a new request made from onReposition survives until the next Update.
    mReposition = false;
    const std::vector<engine::Transform*> children = GetChildList();
    const int n = static_cast<int>(children.size());
    // Never less than 1, even without children, because it divides below. Rows round up: 7
    // children in 3 columns give (7 + 2) / 3 = 3 rows.
    const int cols = columns > 0 ? columns : std::max(1, n);
    const int rows = (n + cols - 1) / cols;
    std::vector<engine::Bounds> b(n);
    std::vector<float> width(cols, 0), height(rows, 0);
    for (int i = 0; i < n; ++i) {
        b[i] = UIKit::CalculateRelativeWidgetBounds(children[i], children[i]);
        width[i % cols] = std::max(width[i % cols], b[i].size().x);
        height[i / cols] = std::max(height[i / cols], b[i].size().y);
    }
    std::vector<float> x0(cols, 0), y0(rows, 0);
    // A cell is its content plus padding on both sides. With a first column 50 wide and padding.x
    // 5, the second cell starts at 60 and its content at 65.
    for (int c = 1; c < cols; ++c) x0[c] = x0[c - 1] + width[c - 1] + 2 * padding.x;
    for (int r = 1; r < rows; ++r) y0[r] = y0[r - 1] + height[r - 1] + 2 * padding.y;
    for (int i = 0; i < n; ++i) {
        const int c = i % cols, r = i / cols;
        const float z = children[i]->GetLocalPosition().z;
        // The cell's corner (top-left going down, bottom-left going up) meets
        // the same corner of the child's bounds.
        const float x = x0[c] + padding.x - b[i].min().x;
        const float y =
            direction == Direction::Down ? -(y0[r] + padding.y) - b[i].max().y : y0[r] + padding.y - b[i].min().y;
        children[i]->SetLocalPosition({x, y, z});
    }
    // The bars depend on where the children ended up, so this has to follow the placing loop.
    if (engine::GameObject* parent = GetGameObject()->GetParentObject())
        if (engine::Ref<UIScrollView> sv = parent->GetComponentInParent<UIScrollView>()) sv->UpdateScrollbars(true);
    if (onReposition) onReposition();
}

void UITableLayout::Start() { Reposition(); }

void UITableLayout::Update() {
    if (mReposition) Reposition();
}

}  // namespace toolkit
