/*
 * Keeps a value between 0 and 1 and shows it on a foreground widget. SetValue clamps and stores
 * it, and when the visible value changes it redraws through the virtual ForceUpdate before running
 * onChange. ScreenToValue goes the other way, from a world point to a value. The static current
 * names the bar whose delegates are running.
 */
#include "toolkit/widgets/UIProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"
#include "toolkit/widgets/UIBasicSprite.h"

namespace toolkit {

UIProgressBar* UIProgressBar::current = nullptr;

float UIProgressBar::value() const {
    // Steps include both ends: with 5 steps, 0.6 becomes round(2.4) / 4 = 0.5.
    if (numberOfSteps > 1) return std::round(mValue * (numberOfSteps - 1)) / (numberOfSteps - 1);
    return mValue;
}

void UIProgressBar::SetValue(float v) {
    const float before = value();
    mValue = std::clamp(v, 0.0f, 1.0f);
    // Compares snapped values: with 5 steps, going from 0.6 to 0.62 stays at 0.5 and raises
    // nothing, though mValue keeps the 0.62.
    if (value() == before) return;
    ForceUpdate();
    UIProgressBar* was = current;
    current = this;
    onChange.Execute();
    current = was;
}

void UIProgressBar::ForceUpdate() {
    UIWidget* fg = foregroundWidget.get();
    if (!fg) return;
    const float v = value();
    // A filled sprite keeps its size and draws a share of itself, so it needs no background.
    if (auto* s = dynamic_cast<UIBasicSprite*>(fg); s && s->type() == UIBasicSprite::Type::Filled) {
        s->SetFillDirection(isHorizontal() ? UIBasicSprite::FillDirection::Horizontal
                                           : UIBasicSprite::FillDirection::Vertical);
        s->SetInvert(isInverted());
        s->SetFillAmount(v);
        return;
    }
    UIWidget* bg = backgroundWidget.get();
    if (!bg) return;
    // A background 200 wide at value 0.25 gives a foreground 50 wide.
    if (isHorizontal())
        fg->SetWidth(static_cast<int>(std::lround(bg->width() * v)));
    else
        fg->SetHeight(static_cast<int>(std::lround(bg->height() * v)));
}

float UIProgressBar::ScreenToValue(engine::Vector3 world) const {
    UIWidget* ref = backgroundWidget ? backgroundWidget.get() : foregroundWidget.get();
    if (!ref) return value();
    const auto c = ref->worldCorners();
    // Project onto the bar's axis between its corners.
    const engine::Vector3 a = c[0], b = isHorizontal() ? c[3] : c[1];
    const engine::Vector3 ab = b - a;
    const float len2 = engine::Vector3::Dot(ab, ab);
    // A bar without length has no axis to project on and would divide by zero.
    if (len2 <= 0) return value();
    // On a bar from x 0 to 200, a point at 150 gives 30000 / 40000 = 0.75, or 0.25 when inverted.
    // Points past the ends are clamped.
    float t = std::clamp(engine::Vector3::Dot(world - a, ab) / len2, 0.0f, 1.0f);
    return isInverted() ? 1 - t : t;
}

void UIProgressBar::DeclareFields(engine::Fields<UIProgressBar>& f) {
    f.Field("foregroundWidget", &UIProgressBar::foregroundWidget)
        .OwnTree()
        .Field("backgroundWidget", &UIProgressBar::backgroundWidget)
        .OwnTree()
        .Field("fillDirection", &UIProgressBar::fillDirection)
        .Field("numberOfSteps", &UIProgressBar::numberOfSteps)
        .Min(0)
        .Field("value", &UIProgressBar::mValue, &UIProgressBar::SetValue)
        .Range(0, 1);
}

}  // namespace toolkit
