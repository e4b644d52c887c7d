#pragma once
// On the content object under a scroll view: when a drag ends, the child
// nearest to the centre of the clip window is sprung to that centre, and
// the centre callback hears which child it was.

#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Transform.h"

namespace toolkit {

class UIScrollView;

class UICenterOnChild : public engine::Behaviour {
public:
    using OnCenterCallback = std::function<void(engine::GameObject*)>;

    float springStrength = 8;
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

    void CopyFrom(const engine::Component& source) override;

protected:
    void OnEnable() override;
    void Start() override;

    // The one centring step both public operations use; centre in world space.
    virtual void CenterOn(engine::Transform* target, engine::Vector3 panelCenter);

private:
    UIScrollView* FindScrollView();
    void Hook();
    engine::Ref<UIScrollView> mScrollView;
    engine::Ref<engine::GameObject> mCentered;
    engine::Vector3 mPressPos;
    bool mHooked = false;
};

}  // namespace toolkit
