#pragma once
// Panning a camera by dragging: UICameraPan on the camera moves it against
// the pointer (content follows the finger), keeps the drag's momentum after
// release and springs the view back inside the widgets under rootForBounds
// the way a scroll view does; UICameraPanSurface on a widget with a hit box
// feeds it the presses, drags and wheel turns it receives.
//
// Offsets are taken in rootForBounds's space (world space without a root).
// A view larger than the bounds on an axis is centred on them; a root
// without widgets leaves the camera free.

#include "engine/Bounds.h"
#include "engine/Camera.h"
#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "toolkit/layout/UIScrollView.h"

namespace toolkit {

class UICameraPan : public engine::SwitchableComponent {
public:
    using DragEffect = UIScrollView::DragEffect;

    engine::Ref<engine::Transform> rootForBounds;
    // Drag factor per axis of the root's space; 0 locks an axis (and it is
    // then left alone by the bounds too).
    engine::Vector2 scale{1, 1};
    float scrollWheelFactor = 0;
    DragEffect dragEffect = DragEffect::MomentumAndSpring;
    // The first drag step past the threshold is swallowed so the view does not jump.
    bool smoothDragStart = true;
    // Share (percent) of the drag speed kept at release.
    float momentumAmount = 100;

    engine::Camera* camera() const { return GetComponent<engine::Camera>().get(); }
    bool isPressed() const { return mPressed; }
    bool isSpringing() const { return mSpring; }
    // In the root's space, units per second.
    engine::Vector3 currentMomentum() const { return mMomentum; }
    void SetCurrentMomentum(engine::Vector3 m) { mMomentum = m; }

    // Widgets under the root, in its space (empty without a root).
    engine::Bounds bounds() const;
    // What the camera must move by (root space) to bring its view inside.
    engine::Vector3 CalculateConstrainOffset() const;
    // At once or by spring; false when the view already was inside.
    bool ConstrainToBounds(bool immediate);
    // Moves the camera by an offset in the root's space.
    void MoveBy(engine::Vector3 offset);

    void Press(bool pressed);
    // A pointer move of delta screen pixels.
    void Drag(engine::Vector2 delta);
    void Scroll(float delta);

    static void DeclareFields(engine::Fields<UICameraPan>& f);

protected:
    void OnDisable() override;
    void LateFrame() override;

private:
    // The camera's view on the root's plane, in the root's space.
    bool ViewInRoot(engine::Vector3* mn, engine::Vector3* mx) const;
    bool mPressed = false;
    bool mDragStarted = false;
    bool mSpring = false;
    engine::Vector3 mSpringTarget;  // world position of the camera
    engine::Vector3 mMomentum;
};

}  // namespace toolkit
