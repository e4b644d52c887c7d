/*
 * Extends the progress bar with a thumb and pointer input. A press or drag turns the pointer's
 * world position into a value; SetValue then calls this ForceUpdate, which redraws the bar and
 * moves the thumb.
 */
#include "toolkit/widgets/UISlider.h"

#include "engine/ComponentFields.h"
#include "engine/FloatMath.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"

namespace toolkit {

void UISlider::ForceUpdate() {
    UIProgressBar::ForceUpdate();
    UIWidget* ref = backgroundWidget ? backgroundWidget.get() : foregroundWidget.get();
    if (!thumb || !ref) return;
    const auto c = ref->worldCorners();
    // The ends below are not swapped for an inverted bar, so the value is mirrored instead.
    const float v = isInverted() ? 1 - value() : value();
    // Takes the middle of each end edge, so the thumb runs along the centre line.
    const engine::Vector3 a = isHorizontal() ? (c[0] + c[1]) * 0.5f : (c[0] + c[3]) * 0.5f;
    const engine::Vector3 b = isHorizontal() ? (c[2] + c[3]) * 0.5f : (c[1] + c[2]) * 0.5f;
    thumb->SetPosition(engine::Vector3::Lerp(a, b, v));
}

bool UISlider::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    const bool* down = std::get_if<bool>(&arg);
    if ((name == UIMessage::Press && down && *down) || name == UIMessage::Drag) {
        SetValue(ScreenToValue(UICamera::lastWorldPosition));
        return true;
    }
    return false;
}

void UISlider::DeclareFields(engine::Fields<UISlider>& f) {
    f.Base<UIProgressBar>().Field("thumb", &UISlider::thumb).OwnTree();
}

}  // namespace toolkit
