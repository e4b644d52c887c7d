/*
 * Switches a position tween on the parent and a rotation tween on the object itself on and off
 * together. Start finds the tweens and stores the rest angle, so it has to run before Play or
 * Stop. The rest position is taken later, by whichever of the two is called first.
 */
#include "system/world/CSHenBingSingle.h"

#include "engine/ComponentFields.h"

void CSHenBingSingle::DeclareFields(engine::Fields<CSHenBingSingle>& f) {
    f.Field("parentTransform", &CSHenBingSingle::parentTransform);
}

void CSHenBingSingle::Start() {
    m_transform = engine::Ref<engine::Transform>(GetTransform());
    if (!parentTransform) parentTransform = engine::Ref<engine::Transform>(GetTransform()->GetParent());
    if (parentTransform) tweenPosition = parentTransform->GetComponent<toolkit::PositionTween>();
    tweenRotation = GetComponent<toolkit::RotationTween>();
    startAngle = GetTransform()->GetLocalEulerAngles();
}

// The tween moves the parent in its own space (local unless worldSpace).
engine::Vector3 CSHenBingSingle::ParentPosition() const {
    if (!parentTransform) return {};
    return tweenPosition && tweenPosition->worldSpace ? parentTransform->GetPosition()
                                                      : parentTransform->GetLocalPosition();
}

void CSHenBingSingle::SetParentPosition(engine::Vector3 p) {
    if (!parentTransform) return;
    if (tweenPosition && tweenPosition->worldSpace)
        parentTransform->SetPosition(p);
    else
        parentTransform->SetLocalPosition(p);
}

void CSHenBingSingle::Remember() {
    // A position already taken is kept, so a call made in mid-bob does not move the rest point. A
    // parent at height 1.0 gets an end height of 1.2.
    if (startPos != engine::Vector3()) return;
    startPos = ParentPosition();
    endPos = startPos + engine::Vector3(0, kBob, 0);
}

void CSHenBingSingle::Play() {
    Remember();
    if (tweenPosition) {
        tweenPosition->from = startPos;
        tweenPosition->to = endPos;
        tweenPosition->SetEnabled(true);
    }
    if (tweenRotation) tweenRotation->SetEnabled(true);
}

void CSHenBingSingle::Stop() {
    // Needed when Stop comes before any Play: SetParentPosition below would otherwise write a
    // start position that was never taken.
    Remember();
    if (tweenPosition) tweenPosition->SetEnabled(false);
    if (tweenRotation) tweenRotation->SetEnabled(false);
    SetParentPosition(startPos);
    if (m_transform) m_transform->SetLocalEulerAngles(startAngle);
}
