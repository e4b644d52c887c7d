/*
 * Moves the object a step towards target on every update and shifts the clip offset of a UIPanel
 * on the same object by the opposite amount. Begin finds or adds the component and arms it; Update
 * hands the frame's delta to Advance, which disables the component on arrival and then calls
 * onFinished.
 */
#include "toolkit/layout/UIPanelSpring.h"

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "toolkit/UIMath.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIScrollView.h"

namespace toolkit {

void UIPanelSpring::DeclareFields(engine::Fields<UIPanelSpring>& f) {
    f.Field("target", &UIPanelSpring::target).Field("strength", &UIPanelSpring::strength);
}

engine::Ref<UIPanelSpring> UIPanelSpring::Begin(engine::GameObject* go, engine::Vector3 pos, float strength) {
    if (!go) return nullptr;
    engine::Ref<UIPanelSpring> s = go->GetComponent<UIPanelSpring>();
    if (!s) s = go->AddComponent<UIPanelSpring>();
    s->target = pos;
    s->strength = strength;
    // A reused component may still hold the callback of an earlier run, so set onFinished after
    // Begin returns.
    s->onFinished = nullptr;
    s->SetEnabled(true);
    return s;
}

void UIPanelSpring::Update() { Advance(engine::Time::GetDeltaTime()); }

void UIPanelSpring::Advance(float dt) {
    engine::Transform* t = GetTransform();
    const engine::Vector3 before = t->GetLocalPosition();
    engine::Vector3 after = UIMath::SpringLerp(before, target, strength, dt);
    // Squared distance: within 0.01 units the position snaps exactly onto target.
    bool done = (after - target).sqrMagnitude() < 0.0001f;
    if (done) after = target;
    t->SetLocalPosition(after);
    const engine::Vector3 moved = after - before;
    if (engine::Ref<UIPanel> p = GetComponent<UIPanel>()) {
        engine::Vector2 co = p->clipOffset();
        p->SetClipOffset({co.x - moved.x, co.y - moved.y});
    }
    if (engine::Ref<UIScrollView> sv = GetComponent<UIScrollView>()) sv->UpdateScrollbars(false);
    if (!done) return;
    SetEnabled(false);
    if (onFinished) {
        // Runs a copy because the callback may call Begin on this object, which clears onFinished.
        // Disabling first lets such a restart stay enabled.
        auto fn = onFinished;
        fn();
    }
}

}  // namespace toolkit
