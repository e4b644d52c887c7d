#pragma once
// Places a UI widget once at the screen point of a world target (after each
// setTarget) and hides its children while the target is off screen.

#include "engine/Camera.h"
#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"

class UIFollowTarget : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<UIFollowTarget>& f);

    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Camera> gameCamera;
    engine::Ref<engine::Camera> uiCamera;
    bool disableIfInvisible = true;
    engine::Ref<engine::Transform> mTrans;
    bool mIsVisible = false;
    engine::Vector3 targetPos;
    bool isFirst = false;

    void setTarget(engine::Transform* t);
    // Called each frame with a target, after the visibility is known.
    virtual void OnUpdate(bool visible) { (void)visible; }

protected:
    void Awake() override { mTrans = engine::Ref<engine::Transform>(GetTransform()); }
    void Start() override { SetVisible(false); }
    void Update() override;

private:
    void SetVisible(bool on);
};
