#pragma once
// On the content object under a scroll view: when a drag ends, the child
// nearest to the centre of the clip window is sprung to that centre, and
// the centre callback hears which child it was. Another alignment puts the
// child's matching edge or corner (of its widgets' bounds) on the window's
// instead, e.g. Left: the nearest child's left edge on the window's left.

#include <functional>
#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

class UIPanel;
class UIScrollView;

class UICenterOnChild : public engine::SwitchableComponent {
public:
    using OnCenterCallback = std::function<void(engine::GameObject*)>;

    float springStrength = 8;
    // Center: the child's own position goes to the window's centre.
    UIWidget::Pivot alignment = UIWidget::Pivot::Center;
    // Drag distance (in local units) past which a short flick moves on to
    // the next child in the drag's direction; 0 = always the nearest.
    float nextPageThreshold = 0;
    OnCenterCallback onCenter;
    std::function<void()> onFinished;
    // Script-facing values kept for the handlers the game adds.
    std::string btnKey;
    std::string eventID;
    float offsetdis = 0;
    bool isToggle = false;

    engine::GameObject* centeredObject() const { return mCentered.get(); }
    // Centres the child nearest to the window's centre.
    void Recenter();
    // Centres that child (null: nothing happens).
    void CenterOn(engine::Transform* target);

    static void DeclareFields(engine::Fields<UICenterOnChild>& f);

protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    // The one centring step both public operations use; centre in world
    // space (the window's point for the alignment).
    virtual void CenterOn(engine::Transform* target, engine::Vector3 panelCenter);

private:
    // World points that meet: the window's and a child's, by alignment.
    engine::Vector3 WindowPoint(const UIPanel& p) const;
    engine::Vector3 ChildPoint(engine::Transform* child) const;
    UIScrollView* FindScrollView();
    void Hook();
    engine::Ref<UIScrollView> mScrollView;
    engine::Ref<engine::GameObject> mCentered;
    engine::Vector3 mPressPos;
    bool mHooked = false;
};

}  // namespace toolkit
