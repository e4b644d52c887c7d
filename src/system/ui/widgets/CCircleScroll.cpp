/*
 * Reads the scroll view's local y each frame and sets this object's rotation from it. Start caches
 * both transforms, and Update does nothing until both are set.
 */
#include "system/ui/widgets/CCircleScroll.h"

#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

void CCircleScroll::DeclareFields(engine::Fields<CCircleScroll>& f) {
    // Set on the screen that carries it.
    f.Field("mScrollView", &CCircleScroll::mScrollView).Field("ct", &CCircleScroll::ct).Field("st", &CCircleScroll::st);
    f.Field("viewHeight", &CCircleScroll::viewHeight);
}

void CCircleScroll::Start() {
    if (!mScrollView) return;
    ct = engine::Ref<engine::Transform>(GetTransform());
    st = engine::Ref<engine::Transform>(mScrollView->GetTransform());
    q = engine::Vector3::zero();
}

void CCircleScroll::Update() {
    if (!ct || !st) return;
    // A zero turn length has no angle to give (and no remainder).
    if (viewHeight == 0) {
        if (!mLoggedHeight) engine::Log::Warning("CCircleScroll(" + GetGameObject()->GetName() + "): viewHeight is 0");
        mLoggedHeight = true;
        return;
    }
    // fmod keeps the sign of y, so scrolling the other way turns backwards: with viewHeight 1200,
    // y 1500 leaves 300 and gives 90 degrees, y -300 gives -90.
    const float a = std::fmod(st->GetLocalPosition().y, viewHeight);
    q.z = a / viewHeight * 360.0f;
    ct->SetRotation(engine::Quaternion::Euler(q));
}
