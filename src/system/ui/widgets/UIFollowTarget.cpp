/*
 * Projects a world target into the game camera's viewport and places a widget there through the UI
 * camera. setTarget fills in missing cameras and arms isFirst; Update then works out visibility
 * each frame, and the first visible frame uses isFirst up. Later target movement changes the
 * visibility and targetPos, not the widget's place.
 */
#include "system/ui/widgets/UIFollowTarget.h"

#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UICamera.h"

void UIFollowTarget::DeclareFields(engine::Fields<UIFollowTarget>& f) {
    // Set on the screen that carries it.
    f.Field("target", &UIFollowTarget::target)
        .Field("gameCamera", &UIFollowTarget::gameCamera)
        .Field("uiCamera", &UIFollowTarget::uiCamera);
    f.Field("disableIfInvisible", &UIFollowTarget::disableIfInvisible);
}

void UIFollowTarget::SetVisible(bool on) {
    mIsVisible = on;
    engine::Transform* t = GetTransform();
    // The children are switched and not this object, which has to stay active to get the Update
    // that shows them again.
    for (int i = 0; i < t->GetChildCount(); ++i) t->GetChild(i)->GetGameObject()->SetActive(on);
}

void UIFollowTarget::setTarget(engine::Transform* t) {
    target = engine::Ref<engine::Transform>(t);
    if (!target) return;
    if (!gameCamera) gameCamera = toolkit::UIKit::FindCameraForLayer(target->GetGameObject()->GetLayer());
    if (!uiCamera) {
        if (toolkit::UICamera* ui = toolkit::UIKit::FindUICameraForLayer(GetGameObject()->GetLayer()))
            uiCamera = engine::Ref<engine::Camera>(ui->cachedCamera());
    }
    if (gameCamera) targetPos = gameCamera->WorldToViewportPoint(target->GetPosition());
    isFirst = true;
}

void UIFollowTarget::Update() {
    if (!target || !gameCamera) return;
    targetPos = gameCamera->WorldToViewportPoint(target->GetPosition());
    // Behind a perspective camera z is negative, though x and y may still lie between 0 and 1.
    bool visible = gameCamera->GetOrthographic() || targetPos.z > 0;
    if (visible && disableIfInvisible)
        visible = targetPos.x > 0 && targetPos.x < 1 && targetPos.y > 0 && targetPos.y < 1;
    if (!visible) {
        if (mIsVisible) SetVisible(false);
        OnUpdate(false);
        return;
    }
    if (!mIsVisible) SetVisible(true);
    if (isFirst && uiCamera) {
        engine::Transform* t = GetTransform();
        t->SetPosition(uiCamera->ViewportToWorldPoint(targetPos));
        const engine::Vector3 p = t->GetLocalPosition();
        // Snaps to whole units and drops the depth: (10.7, -3.2) becomes (10, -4, 0).
        t->SetLocalPosition({std::floor(p.x), std::floor(p.y), 0});
        isFirst = false;
    }
    OnUpdate(true);
}
