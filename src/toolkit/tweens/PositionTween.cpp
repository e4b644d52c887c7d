/*
 * Blends two points by the tweener's factor and writes the result to the object's transform.
 */
#include "toolkit/tweens/PositionTween.h"

#include "engine/ComponentFields.h"

namespace toolkit {

void PositionTween::DeclareFields(engine::Fields<PositionTween>& f) {
    f.Base<UITweener>()
        .Field("from", &PositionTween::from)
        .Field("to", &PositionTween::to)
        .Field("worldSpace", &PositionTween::worldSpace);
}

using engine::Vector3;

void PositionTween::OnUpdate(float f, bool) {
    const Vector3 p = from * (1 - f) + to * f;
    // The same numbers mean different places in the two spaces, so both ends must be given in the
    // chosen one.
    if (worldSpace)
        GetTransform()->SetPosition(p);
    else
        GetTransform()->SetLocalPosition(p);
}

}  // namespace toolkit
