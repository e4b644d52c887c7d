#pragma once
// A long list shown with a few item objects: the children of this object sit
// itemSize apart along the scroll view's axis, and whenever the panel's clip
// moves, an item farther from the window's centre than half the items'
// total length jumps by that length to the other side and is filled again
// through onInitializeItem (item, wrap index, real index).

#include <functional>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"

namespace toolkit {

class UIPanel;
class UIScrollView;

class UIWrapContent : public engine::SwitchableComponent {
public:
    using OnInitializeItem = std::function<void(engine::GameObject*, int, int)>;

    int itemSize = 100;
    bool cullContent = true;
    // Rows minIndex up to maxIndex (excluded); equal bounds: no limit.
    int minIndex = 0;
    int maxIndex = 0;
    bool hideInactive = false;
    OnInitializeItem onInitializeItem;

    static void DeclareFields(engine::Fields<UIWrapContent>& f);

    // The start step (also run when the component starts).
    virtual void StartWrap();
    virtual void OnMove(UIPanel& panel);
    virtual void SortBasedOnScrollMovement();
    virtual void SortAlphabetically();
    virtual void ResetChildPositions();
    virtual void WrapContent();
    virtual void UpdateItem(engine::Transform* item, int index);

    const std::vector<engine::Ref<engine::Transform>>& items() const { return mChildren; }
    bool isHorizontal() const { return mHorizontal; }
    // Real index of a local position along the axis.
    int RealIndexOf(engine::Vector3 localPos) const;

protected:
    void Start() override;
    void OnDestroy() override;
    bool CacheScrollView();
    void CacheChildren();

    engine::Ref<UIPanel> mPanel;
    engine::Ref<UIScrollView> mScroll;
    bool mHorizontal = false;
    bool mFirstTime = true;
    std::vector<engine::Ref<engine::Transform>> mChildren;
};

}  // namespace toolkit
