/*
 * Lays out a long list with a few item nodes that are used again as it scrolls. Init and GotoIndex
 * empty the chain, set maxCount and fill the window at once. After that UpdateList runs every
 * frame: VisibleRows measures the rows in view from the first item's box, nodes outside the wanted
 * range go through Recycle to itemLoop, and AddRow brings in the rest through TakeItem and
 * InitItem. mNodes owns the nodes, while itemsList and itemLoop hold plain pointers to them. A
 * maxCount of 0 or mHidden stops the filling.
 */
#include "system/ui/widgets/CLoopScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "system/ui/CMonUIManager.h"
#include "toolkit/UIKit.h"
#include "toolkit/layout/UIDragScrollView.h"
#include "toolkit/layout/UIPanel.h"

void CLoopScrollView::DeclareFields(engine::Fields<CLoopScrollView>& f) {
    // Set on the screen that carries it.
    f.Field("itemPrefab", &CLoopScrollView::itemPrefab)
        .Field("scrollView", &CLoopScrollView::scrollView)
        .Field("itemParent", &CLoopScrollView::itemParent)
        .Field("poolParent", &CLoopScrollView::poolParent)
        .Field("itemStartPos", &CLoopScrollView::itemStartPos);
    f.Field("arrangeDirection", &CLoopScrollView::arrangeDirection)
        .Field("rowNum", &CLoopScrollView::rowNum)
        .Field("maxRowNum", &CLoopScrollView::maxRowNum)
        .Field("height", &CLoopScrollView::height)
        .Field("width", &CLoopScrollView::width)
        .Field("eventID", &CLoopScrollView::eventID);
}

using engine::Vector3;

void CLoopScrollView::Awake() {
    if (!itemPrefab || !scrollView || !itemParent) {
        engine::Log::Error("CLoopScrollView(" + GetGameObject()->GetName() + "): 有属性未在编辑器中赋值");
    }
    if (!scrollView) return;
    // The arrange direction decides the scroll axis and replaces whatever movement was set on the
    // scroll view.
    const bool vertical =
        arrangeDirection == ArrangeDirection::Up_to_Down || arrangeDirection == ArrangeDirection::Down_to_Up;
    scrollView->movement =
        vertical ? toolkit::UIScrollView::Movement::Vertical : toolkit::UIScrollView::Movement::Horizontal;
}

bool CLoopScrollView::Vertical() const {
    return scrollView && scrollView->movement == toolkit::UIScrollView::Movement::Vertical;
}

// Reuses the pooled node that has waited longest and clones the template only when the pool is
// empty. Returns null when a clone is needed but the template or itemParent is unset. A clone
// without a UIWidget gives a node with a null widget, so callers check it.
CLoopItemObject* CLoopScrollView::TakeItem() {
    CLoopItemObject* item = nullptr;
    if (!itemLoop.empty()) {
        item = itemLoop.front();
        itemLoop.erase(itemLoop.begin());
    } else {
        if (!itemPrefab || !itemParent) return nullptr;
        engine::Ref<engine::GameObject> go = toolkit::UIKit::AddChild(itemParent.get(), itemPrefab.get());
        auto node = std::make_unique<CLoopItemObject>();
        node->widget = go->GetComponent<toolkit::UIWidget>();
        go->SetActive(true);
        go->GetTransform()->SetLocalScale(Vector3::one());
        item = node.get();
        mNodes.push_back(std::move(node));
    }
    engine::GameObject* go = item->widget ? item->widget->GetGameObject() : nullptr;
    if (!go) return item;
    go->GetTransform()->SetParent(itemParent->GetTransform(), false);
    go->GetTransform()->SetLocalScale(Vector3::one());
    if (engine::Ref<toolkit::UIDragScrollView> d = go->GetComponent<toolkit::UIDragScrollView>()) {
        if (!d->scrollView) d->scrollView = scrollView;
    }
    go->SetActive(true);
    return item;
}

void CLoopScrollView::InitItem(CLoopItemObject* item, int dataIndex) {
    item->dataIndex = dataIndex;
    if (!item->widget) return;
    engine::Transform* t = item->widget->GetTransform();
    t->GetGameObject()->SetName("item" + std::to_string(dataIndex));
    // The handler runs before the position is written, so a position it sets is overwritten;
    // AddRow then moves the row to its own place.
    if (OnItemInit) OnItemInit(dataIndex, t);
    t->SetLocalPosition(itemStartPos);
}

void CLoopScrollView::RaiseEvent(int dataIndex) {
    if (eventID.empty()) return;
    CMonUIManager::getInstance()->sendEvent(eventID, nullptr, std::to_string(dataIndex), "");
}

// Callers take the node out of itemsList themselves. The row number is saved before it becomes -1
// because the handler is told which row left, and the handler runs last, when the node is already
// unlinked and pooled. The item is not deactivated here; Clear does that on request.
void CLoopScrollView::Recycle(CLoopItemObject* item) {
    item->Delete();
    const int shown = item->dataIndex;
    item->dataIndex = -1;
    engine::Transform* t = item->widget ? item->widget->GetTransform() : nullptr;
    if (t && poolParent) t->SetParent(poolParent.get(), false);
    itemLoop.push_back(item);
    if (OnItemRecycle) OnItemRecycle(shown, t);
}

bool CLoopScrollView::IsVisible(const CLoopItemObject* item) const {
    const toolkit::UIWidget* w = item->widget.get();
    if (!w || !w->IsActiveAndEnabled() || w->finalAlpha() <= 0.001f) return false;
    const toolkit::UIPanel* p = w->panel();
    return !p || p->IsVisible(*w);
}

Vector3 CLoopScrollView::BackStep() const {
    const float h = static_cast<float>(height), w = static_cast<float>(width);
    switch (arrangeDirection) {
        case ArrangeDirection::Up_to_Down:
            return {0, -h, 0};
        case ArrangeDirection::Down_to_Up:
            return {0, h, 0};
        case ArrangeDirection::Left_to_Right:
            return {w, 0, 0};
        case ArrangeDirection::Right_to_Left:
            return {-w, 0, 0};
    }
    return {};
}

bool CLoopScrollView::VisibleRows(int* first, int* last) const {
    const toolkit::UIWidget* w = firstItem && firstItem->widget ? firstItem->widget.get() : nullptr;
    const toolkit::UIPanel* p = w ? w->panel() : nullptr;
    // Without a clip region every row counts as shown, so UpdateList keeps the chain at rows 1 to
    // maxRowNum.
    if (!w || !p || p->clipping() == toolkit::UIPanel::Clipping::None) {
        *first = 1, *last = maxCount;
        return true;
    }
    // The rows lie on a line through the first item, one step apart: the
    // first item's box in the panel's space, moved k steps, meets the clip
    // region for k in an interval along the line.
    const engine::Transform* pt = p->GetTransform();
    const engine::Transform* it = w->GetTransform()->GetParent();
    const Vector3 at = w->GetTransform()->GetLocalPosition();
    auto toPanel = [&](Vector3 local) { return pt->InverseTransformPoint(it ? it->TransformPoint(local) : local); };
    // Subtracting two converted points cancels the offset and leaves the step in the panel's own
    // scale and rotation.
    const Vector3 step = toPanel(at + BackStep()) - toPanel(at);
    const engine::Vector4 r = p->finalClipRegion();
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (const Vector3& c : w->worldCorners()) {
        const Vector3 q = pt->InverseTransformPoint(c);
        lo[0] = std::min(lo[0], q.x), hi[0] = std::max(hi[0], q.x);
        lo[1] = std::min(lo[1], q.y), hi[1] = std::max(hi[1], q.y);
    }
    const float rlo[2] = {r.x - r.z / 2, r.y - r.w / 2}, rhi[2] = {r.x + r.z / 2, r.y + r.w / 2};
    const float s[2] = {step.x, step.y};
    double kmin = -1e18, kmax = 1e18;
    for (int a = 0; a < 2; ++a) {
        if (std::fabs(s[a]) < 1e-4f) {
            if (!(hi[a] > rlo[a] && lo[a] < rhi[a])) return false;  // beside the window across the line
            continue;
        }
        // Open interval of k with hi + k s > rlo and lo + k s < rhi.
        double k0 = (rlo[a] - hi[a]) / s[a], k1 = (rhi[a] - lo[a]) / s[a];
        if (s[a] < 0) std::swap(k0, k1);
        // The 1 leaves out rows that merely touch the edge. With a step of -100, a box from -50 to
        // 50 and a window from -200 to 200, the swapped bounds are -2.5 and 2.5, so k runs from -2
        // to 2; a lower bound of exactly 2 would start at 3.
        kmin = std::max(kmin, std::floor(k0) + 1);
        kmax = std::min(kmax, std::ceil(k1) - 1);
    }
    if (kmin > kmax) return false;
    // k counts from the first item: if that is row 5, k from -2 to 2 means rows 3 to 7. With a
    // zero step on both axes the limits are still 1e18 in size, and the clamp keeps the casts
    // within int.
    const double d0 = firstItem->dataIndex;
    *first = static_cast<int>(std::clamp(d0 + kmin, -1e9, 1e9));
    *last = static_cast<int>(std::clamp(d0 + kmax, -1e9, 1e9));
    return true;
}

// The place follows from the distance in rows: with row 7 at y 0 as origin and height 100, row 9
// goes to y -200 in Up_to_Down.
void CLoopScrollView::AddRow(int dataIndex, bool front, Vector3 origin, int originIndex) {
    CLoopItemObject* item = TakeItem();
    if (!item) return;
    RaiseEvent(dataIndex);
    InitItem(item, dataIndex);
    if (item->widget)
        item->widget->GetTransform()->SetLocalPosition(origin +
                                                       BackStep() * static_cast<float>(dataIndex - originIndex));
    if (itemsList.empty()) {
        itemsList.push_back(item);
    } else if (front) {
        item->nextObj = itemsList.front();
        itemsList.front()->preObj = item;
        itemsList.insert(itemsList.begin(), item);
    } else {
        item->preObj = itemsList.back();
        itemsList.back()->nextObj = item;
        itemsList.push_back(item);
    }
    firstItem = itemsList.front();
}

void CLoopScrollView::UpdateList() {
    if (maxCount == 0 || mHidden) return;
    if (itemsList.empty()) {
        CLoopItemObject* item = TakeItem();
        if (!item) return;
        InitItem(item, 1);
        firstItem = item;
        itemsList.push_back(item);
    }
    // The rows the window shows, wherever the content moved since the last
    // frame: the chain becomes the row before the first shown one and the
    // rows after it, up to maxRowNum, all in this frame.
    int shownFirst = 1, shownLast = 0;
    if (!VisibleRows(&shownFirst, &shownLast)) return;
    // Starts one row before the first shown: with row 8 shown first, maxCount 100 and maxRowNum
    // 15, rows 7 to 21 are wanted. Near the ends the range is cut to 1 and maxCount.
    const int wantFirst = std::max(1, std::min(shownFirst, maxCount) - 1);
    const int wantLast = std::min(maxCount, wantFirst + std::max(1, maxRowNum) - 1);
    // Rows are placed on the line through the current first item.
    const int originIndex = firstItem->dataIndex;
    // Read before the recycling below, which can pool this very item and hand it out again for
    // another row.
    const Vector3 origin = firstItem->widget ? firstItem->widget->GetTransform()->GetLocalPosition() : itemStartPos;
    while (!itemsList.empty() && itemsList.front()->dataIndex < wantFirst) {
        CLoopItemObject* item = itemsList.front();
        itemsList.erase(itemsList.begin());
        Recycle(item);
    }
    while (!itemsList.empty() && itemsList.back()->dataIndex > wantLast) {
        CLoopItemObject* item = itemsList.back();
        itemsList.pop_back();
        Recycle(item);
    }
    // After a jump past the whole chain nothing is left, so a new one starts at wantFirst, still
    // placed from the saved origin.
    if (itemsList.empty()) {
        AddRow(wantFirst, false, origin, originIndex);
        if (itemsList.empty()) return;
    }
    for (int d = itemsList.front()->dataIndex - 1; d >= wantFirst; --d) AddRow(d, true, origin, originIndex);
    for (int d = itemsList.back()->dataIndex + 1; d <= wantLast; ++d) AddRow(d, false, origin, originIndex);
    firstItem = itemsList.front();
}

void CLoopScrollView::Init(int count, DelegateHandler onInit, DelegateHandler onRecycle) {
    mHidden = false;
    OnItemInit = std::move(onInit);
    OnItemRecycle = std::move(onRecycle);
    // Runs after the handlers are replaced, so rows still in the chain are reported to the new
    // onRecycle, and before the count is set, since Clear zeroes maxCount.
    Clear(true);
    maxCount = count;
    UpdateList();
}

bool CLoopScrollView::GotoIndex(int index, int count) {
    // A row outside the data would start a chain that the fill step then
    // extends past the end or below row 1.
    if (index < 1 || index > count) {
        engine::Log::Warning("CLoopScrollView.GotoIndex: index " + std::to_string(index) + " is outside 1.." +
                             std::to_string(count));
        return false;
    }
    Clear(true);
    mHidden = false;
    maxCount = count;
    CLoopItemObject* item = TakeItem();
    if (!item) return false;
    // The row sits at itemStartPos whatever its number, and the fill places its neighbours from
    // there.
    InitItem(item, index);
    itemsList.push_back(item);
    firstItem = item;
    UpdateList();
    RaiseEvent(index);
    return true;
}

void CLoopScrollView::Clear(bool deactivate) {
    maxCount = 0;
    while (!itemsList.empty()) {
        CLoopItemObject* item = itemsList.front();
        if (deactivate && item->widget) item->widget->GetGameObject()->SetActive(false);
        Recycle(item);
        itemsList.erase(itemsList.begin());
    }
}

// Items keep their place in chain and pool; the next Init or GotoIndex pools the chain, and
// TakeItem activates each item it hands out again.
void CLoopScrollView::SetEnDisable() {
    mHidden = true;  // until Init or GotoIndex
    for (CLoopItemObject* i : itemsList) {
        if (i->widget) i->widget->GetGameObject()->SetActive(false);
    }
    for (CLoopItemObject* i : itemLoop) {
        if (i->widget) i->widget->GetGameObject()->SetActive(false);
    }
}
