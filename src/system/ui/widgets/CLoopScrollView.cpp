#include "system/ui/widgets/CLoopScrollView.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "system/ui/CMonUIManager.h"
#include "toolkit/UIKit.h"
#include "toolkit/layout/UIDragScrollView.h"
#include "toolkit/layout/UIPanel.h"

void CLoopScrollView::DeclareFields(engine::Fields<CLoopScrollView>& f) {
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
    const bool vertical =
        arrangeDirection == ArrangeDirection::Up_to_Down || arrangeDirection == ArrangeDirection::Down_to_Up;
    scrollView->movement =
        vertical ? toolkit::UIScrollView::Movement::Vertical : toolkit::UIScrollView::Movement::Horizontal;
}

bool CLoopScrollView::Vertical() const {
    return scrollView && scrollView->movement == toolkit::UIScrollView::Movement::Vertical;
}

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
    if (OnItemInit) OnItemInit(dataIndex, t);
    t->SetLocalPosition(itemStartPos);
}

void CLoopScrollView::RaiseEvent(int dataIndex) {
    if (eventID.empty()) return;
    CMonUIManager::getInstance()->sendEvent(eventID, nullptr, std::to_string(dataIndex), "");
}

void CLoopScrollView::AddItem(CLoopItemObject* item, CLoopItemObject* neighbour, int dataIndex, bool front) {
    RaiseEvent(dataIndex);
    InitItem(item, dataIndex);
    if (!item->widget || !neighbour || !neighbour->widget) return;
    const float h = static_cast<float>(height), w = static_cast<float>(width);
    Vector3 step;
    switch (arrangeDirection) {
        case ArrangeDirection::Up_to_Down:
            step = {0, -h, 0};
            break;
        case ArrangeDirection::Down_to_Up:
            step = {0, h, 0};
            break;
        case ArrangeDirection::Left_to_Right:
            step = {w, 0, 0};
            break;
        case ArrangeDirection::Right_to_Left:
            step = {-w, 0, 0};
            break;
    }
    if (front) step = step * -1.0f;
    item->widget->GetTransform()->SetLocalPosition(neighbour->widget->GetTransform()->GetLocalPosition() + step);
}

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

void CLoopScrollView::AppendBack() {
    CLoopItemObject* last = itemsList.back();
    CLoopItemObject* item = TakeItem();
    if (!item) return;
    last->nextObj = item;
    item->preObj = last;
    AddItem(item, last, last->dataIndex + 1, false);
    itemsList.push_back(item);
}

void CLoopScrollView::UpdateList() {
    if (maxCount == 0) return;
    if (itemsList.empty()) {
        CLoopItemObject* item = TakeItem();
        if (!item) return;
        InitItem(item, 1);
        firstItem = item;
        itemsList.push_back(item);
    }
    if (std::none_of(itemsList.begin(), itemsList.end(), [this](CLoopItemObject* i) { return IsVisible(i); })) return;
    if (IsVisible(firstItem)) {
        if (firstItem->dataIndex >= 2) {
            if (CLoopItemObject* item = TakeItem()) {
                AddItem(item, firstItem, firstItem->dataIndex - 1, true);
                item->nextObj = firstItem;
                firstItem->preObj = item;
                itemsList.insert(itemsList.begin(), item);
                firstItem = item;
            }
        } else if (firstItem->dataIndex == 1 && itemsList.size() == 1) {
            for (int d = 2; d <= maxRowNum; ++d) {
                if (d > maxCount) continue;
                AppendBack();
            }
        }
        const int excess = static_cast<int>(itemsList.size()) - maxRowNum;
        for (int i = 0; i < excess; ++i) {
            CLoopItemObject* last = itemsList.back();
            itemsList.pop_back();
            Recycle(last);
        }
        return;
    }
    if (itemsList.size() > 1 && !IsVisible(itemsList[1])) {
        CLoopItemObject* first = itemsList.front();
        itemsList.erase(itemsList.begin());
        Recycle(first);
        firstItem = itemsList.front();
    }
    const int need = maxRowNum - static_cast<int>(itemsList.size());
    for (int i = 0; i < need; ++i) {
        if (itemsList.back()->dataIndex + 1 > maxCount) break;
        AppendBack();
    }
}

void CLoopScrollView::Init(int count, DelegateHandler onInit, DelegateHandler onRecycle) {
    OnItemInit = std::move(onInit);
    OnItemRecycle = std::move(onRecycle);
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
    maxCount = count;
    CLoopItemObject* item = TakeItem();
    if (!item) return false;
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

void CLoopScrollView::SetEnDisable() {
    for (CLoopItemObject* i : itemsList) {
        if (i->widget) i->widget->GetGameObject()->SetActive(false);
    }
    for (CLoopItemObject* i : itemLoop) {
        if (i->widget) i->widget->GetGameObject()->SetActive(false);
    }
}

void CLoopScrollView::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto& o = static_cast<const CLoopScrollView&>(source);
    itemPrefab = o.itemPrefab, scrollView = o.scrollView;
    itemParent = o.itemParent, poolParent = o.poolParent, itemStartPos = o.itemStartPos;
}
