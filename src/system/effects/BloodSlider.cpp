#include "system/effects/BloodSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/ComponentFields.h"
#include "engine/Time.h"

void BloodSlider::DeclareFields(engine::Fields<BloodSlider>& f) {
    f.Field("length", &BloodSlider::length)
        .Field("strength", &BloodSlider::strength)
        .Field("headBlood", &BloodSlider::headBlood)
        .Field("backBlood", &BloodSlider::backBlood);
}

void BloodSlider::SetValue(float v) {
    mValue = v;
    const double target = std::trunc(double(length) * double(v));
    // A value from a script may be anything: keep the width in range.
    mWidth = static_cast<int>(std::clamp(target, -1e6, 1e6));
    tempWidth = backBlood ? 3.0f * float(backBlood->width()) : 0.0f;
    SnapOnSet(backBlood.get(), v);
    SnapOnSet(headBlood.get(), v);
}

void BloodSlider::SnapOnSet(toolkit::UISprite* s, float v) const {
    if (!s) return;
    s->SetAlpha(v > 0 ? 1.0f : 0.0f);
    const int d = std::abs(s->width() - mWidth);
    if (s->alpha() == 1.0f && d >= 1 && d <= 4) s->SetWidth(mWidth);
}

void BloodSlider::Start() {
    if (!headBlood || !backBlood || length == 0) SetEnabled(false);
}

void BloodSlider::Update() {
    if (!backBlood || !headBlood) return;
    const int backWidth = backBlood->width();
    // A back sprite without width gives no rate: the bars snap.
    const float factor =
        backWidth > 0 ? std::clamp(tempWidth * strength * engine::Time::GetDeltaTime() / float(backWidth), 0.0f, 1.0f)
                      : 1.0f;
    Ease(backBlood.get(), factor);
    Ease(headBlood.get(), factor);
}

void BloodSlider::Ease(toolkit::UISprite* s, float factor) const {
    if (s->alpha() != 1.0f) return;
    const int w = s->width();
    if (w == mWidth) return;
    if (std::abs(w - mWidth) <= 4) {
        s->SetWidth(mWidth);
        return;
    }
    int next = static_cast<int>(std::trunc(float(w) + (float(mWidth) - float(w)) * factor));
    // Truncation eats steps below a pixel on a growing bar: move at least one.
    if (next == w && factor > 0) next = w + (mWidth > w ? 1 : -1);
    s->SetWidth(next);
}
