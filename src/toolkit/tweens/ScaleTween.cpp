/*
 * Blends two local scales by the tweener's factor, axis by axis, and writes the result to the
 * transform.
 */
#include "toolkit/tweens/ScaleTween.h"

#include "engine/ComponentFields.h"

namespace toolkit {

void ScaleTween::DeclareFields(engine::Fields<ScaleTween>& f) {
    f.Base<UITweener>().Field("from", &ScaleTween::from).Field("to", &ScaleTween::to);
}

void ScaleTween::OnUpdate(float f, bool) { GetTransform()->SetLocalScale(from * (1 - f) + to * f); }

}  // namespace toolkit
