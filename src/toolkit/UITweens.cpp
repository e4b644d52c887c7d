/*
 * Applies a tweener's factor to one property of the object the tween sits on. Each OnUpdate blends
 * from and to without clamping the factor, so a factor outside 0 to 1 carries the blend past the
 * end points. The result goes to the transform, or to a widget or panel that is looked up again on
 * each call. Each CopyFrom runs the base copy first and then takes over its own settings.
 */
#include "toolkit/UITweens.h"

#include <cmath>

#include "engine/Quaternion.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIWidget.h"

namespace toolkit {

using engine::Vector3;

namespace {
// The cast is unchecked: the caller must pass a component of type T or of one derived from it.
template <typename T>
const T& As(const engine::Component& c) {
    return static_cast<const T&>(c);
}
}  // namespace

void PositionTween::OnUpdate(float f, bool) {
    const Vector3 p = from * (1 - f) + to * f;
    if (worldSpace)
        GetTransform()->SetPosition(p);
    else
        GetTransform()->SetLocalPosition(p);
}
void PositionTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<PositionTween>(s).from, to = As<PositionTween>(s).to, worldSpace = As<PositionTween>(s).worldSpace;
}

void ScaleTween::OnUpdate(float f, bool) { GetTransform()->SetLocalScale(from * (1 - f) + to * f); }
void ScaleTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<ScaleTween>(s).from, to = As<ScaleTween>(s).to;
}

// Angles are blended as plain numbers, not along the shortest turn: 350 to 10 passes through 180
// at half way.
void RotationTween::OnUpdate(float f, bool) { GetTransform()->SetLocalEulerAngles(from * (1 - f) + to * f); }
void RotationTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<RotationTween>(s).from, to = As<RotationTween>(s).to;
}

// The widget takes precedence, so a panel beside it is left alone; with neither present nothing
// happens.
void AlphaTween::OnUpdate(float f, bool) {
    const float a = from * (1 - f) + to * f;
    if (engine::Ref<UIWidget> w = GetComponent<UIWidget>())
        w->SetAlpha(a);
    else if (engine::Ref<UIPanel> p = GetComponent<UIPanel>())
        p->SetAlpha(a);
}
void AlphaTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<AlphaTween>(s).from, to = As<AlphaTween>(s).to;
}

void ColorTween::OnUpdate(float f, bool) {
    if (engine::Ref<UIWidget> w = GetComponent<UIWidget>()) w->SetColor(engine::Color::LerpUnclamped(from, to, f));
}
void ColorTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<ColorTween>(s).from, to = As<ColorTween>(s).to;
}

void WidthTween::OnUpdate(float f, bool) {
    if (engine::Ref<UIWidget> w = GetComponent<UIWidget>())
        w->SetWidth(static_cast<int>(std::lround(from * (1 - f) + to * f)));
}
void WidthTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<WidthTween>(s).from, to = As<WidthTween>(s).to;
}

void HeightTween::OnUpdate(float f, bool) {
    if (engine::Ref<UIWidget> w = GetComponent<UIWidget>())
        w->SetHeight(static_cast<int>(std::lround(from * (1 - f) + to * f)));
}
void HeightTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<HeightTween>(s).from, to = As<HeightTween>(s).to;
}

}  // namespace toolkit
