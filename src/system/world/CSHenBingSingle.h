#pragma once
// One showcase weapon: while playing, its parent bobs 0.2 up and down by the
// parent's position tween and the weapon spins by its own rotation tween
// (durations and curves come from the scene); stopping puts both back.

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"
#include "toolkit/tweens/PositionTween.h"
#include "toolkit/tweens/RotationTween.h"

class CSHenBingSingle : public engine::SwitchableComponent {
public:
    static constexpr float kBob = 0.2f;

    engine::Ref<engine::Transform> parentTransform;
    engine::Ref<engine::Transform> m_transform;
    engine::Ref<toolkit::PositionTween> tweenPosition;
    engine::Ref<toolkit::RotationTween> tweenRotation;
    engine::Vector3 startPos, startAngle, endPos;

    void Play();
    void Stop();

    static void DeclareFields(engine::Fields<CSHenBingSingle>& f);

protected:
    void Start() override;

private:
    void Remember();
    engine::Vector3 ParentPosition() const;
    void SetParentPosition(engine::Vector3 p);
};
