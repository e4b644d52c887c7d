#pragma once
// The scripts' recycling list: maxCount data rows (numbered from 1) shown by
// a short chain of items cloned from one template. Each frame the chain
// becomes the rows the window shows (from the row before the first shown
// one, up to maxRowNum rows), however far the content moved: rows that left
// go to a pool, rows that came into view are taken from it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Vector3.h"
#include "system/ui/widgets/CLoopItemObject.h"
#include "toolkit/layout/UIScrollView.h"

class CLoopScrollView : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CLoopScrollView>& f);

    enum class ArrangeDirection { Left_to_Right = 0, Right_to_Left = 1, Up_to_Down = 2, Down_to_Up = 3 };
    // (data index, item transform).
    using DelegateHandler = std::function<void(int, engine::Transform*)>;

    ArrangeDirection arrangeDirection = ArrangeDirection::Up_to_Down;
    engine::Ref<engine::GameObject> itemPrefab;
    // The chain, front (lowest index) first.
    std::vector<CLoopItemObject*> itemsList;
    int maxCount = 0;
    engine::Ref<toolkit::UIScrollView> scrollView;
    engine::Ref<engine::GameObject> itemParent;
    engine::Ref<engine::Transform> poolParent;
    CLoopItemObject* firstItem = nullptr;
    DelegateHandler OnItemInit;
    DelegateHandler OnItemRecycle;
    engine::Vector3 itemStartPos;
    int rowNum = 5;
    int maxRowNum = 15;
    int height = 0;
    int width = 0;
    std::string eventID;
    // The pool, oldest first (taken from the front). A vector, not a deque:
    // it holds a few items, and a deque used as a queue allocates a block
    // every so many recycles while a list scrolls.
    std::vector<CLoopItemObject*> itemLoop;

    void Init(int count, DelegateHandler onInit, DelegateHandler onRecycle);
    // False (and a warning) for an index outside 1..count.
    bool GotoIndex(int index, int count);
    void Clear(bool deactivate);
    void SetEnDisable();
    // The fill step (also run every frame).
    void UpdateList();

    // How many items were ever cloned (pool and chain together).
    size_t cloneCount() const { return mNodes.size(); }

protected:
    void Awake() override;
    void Update() override { UpdateList(); }
    void OnDisable() override { Clear(false); }
    // The scripts go away at quit, before the list is taken down: the items
    // it then returns to the pool call none of them.
    void OnApplicationQuit() override { OnItemInit = nullptr, OnItemRecycle = nullptr; }

private:
    CLoopItemObject* TakeItem();
    void InitItem(CLoopItemObject* item, int dataIndex);
    // Takes an item for the row, places it on the row line through `origin`
    // (the position of row originIndex) and links it at the front or back.
    void AddRow(int dataIndex, bool front, engine::Vector3 origin, int originIndex);
    engine::Vector3 BackStep() const;
    // The rows whose box meets the panel's clip region (all without clipping);
    // false when none can.
    bool VisibleRows(int* first, int* last) const;
    void Recycle(CLoopItemObject* item);
    bool IsVisible(const CLoopItemObject* item) const;
    bool Vertical() const;
    void RaiseEvent(int dataIndex);

    // Every node ever made; the chain and the pool only point into it.
    std::vector<std::unique_ptr<CLoopItemObject>> mNodes;
    bool mHidden = false;  // SetEnDisable hid the items
};
