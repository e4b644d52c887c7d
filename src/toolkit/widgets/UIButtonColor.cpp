/*
 * Recolours a target widget as pointer messages move it between states. ReceiveMessage turns
 * hover, press and drag-out into a State and hands it to SetState, which paints the matching
 * colour on the widget found by targetWidget. The resting colour is taken through defaultColor
 * before the first tint, and OnEnable and OnDisable can go back to it.
 */
#include "toolkit/widgets/UIButtonColor.h"

#include "engine/ComponentFields.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

UIWidget* UIButtonColor::targetWidget() const {
    engine::GameObject* go = tweenTarget ? tweenTarget.get() : GetGameObject();
    engine::Ref<UIWidget> w = go ? go->GetComponent<UIWidget>() : nullptr;
    return w.get();
}

// Reads the widget's colour once. Recolouring the widget or changing tweenTarget later leaves
// mDefault as it is, and with no widget found the initial white is kept.
engine::Color UIButtonColor::defaultColor() {
    if (!mInitDone) {
        if (UIWidget* w = targetWidget()) mDefault = w->color();
        mInitDone = true;
    }
    return mDefault;
}

void UIButtonColor::SetDefaultColor(engine::Color c) {
    mDefault = c;
    // Marks the colour as known, so defaultColor() will not replace it with the widget's current
    // one.
    mInitDone = true;
    if (mState == State::Normal)
        if (UIWidget* w = targetWidget()) w->SetColor(c);
}

void UIButtonColor::SetState(State s, bool) {
    // Must run before the SetColor calls below: on the first call a tint would otherwise be stored
    // as the resting colour.
    const engine::Color base = defaultColor();
    mState = s;
    UIWidget* w = targetWidget();
    if (!w) return;
    switch (s) {
        case State::Normal:
            w->SetColor(base);
            break;
        case State::Hover:
            w->SetColor(hover);
            break;
        case State::Pressed:
            w->SetColor(pressed);
            break;
        case State::Disabled:
            w->SetColor(disabledColor);
            break;
    }
}

bool UIButtonColor::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (!isEnabled()) return false;
    const bool* on = std::get_if<bool>(&arg);
    if (name == UIMessage::Hover && on) {
        // Hover changes are swallowed while pressed, so the pressed tint lasts until the release
        // or a drag out.
        if (mState != State::Pressed) SetState(*on ? State::Hover : State::Normal, false);
        return true;
    }
    if (name == UIMessage::Press && on) {
        if (*on)
            SetState(State::Pressed, false);
        else
            SetState(UICamera::hoveredObject.get() == GetGameObject() ? State::Hover : State::Normal, false);
        return true;
    }
    if (name == UIMessage::DragOut) {
        SetState(State::Normal, false);
        return true;
    }
    return false;
}

void UIButtonColor::OnEnable() {
    if (mInitDone && mState != State::Normal) SetState(State::Normal, true);
}

void UIButtonColor::OnDisable() {
    if (mInitDone && isEnabled() == false) SetState(State::Normal, true);
}

void UIButtonColor::DeclareFields(engine::Fields<UIButtonColor>& f) {
    // Set on the screen that carries it.
    f.Field("eventView", &UIButtonColor::eventView);
    f.Field("tweenTarget", &UIButtonColor::tweenTarget)
        .OwnTree()
        .Field("hover", &UIButtonColor::hover)
        .Field("pressed", &UIButtonColor::pressed)
        .Field("disabledColor", &UIButtonColor::disabledColor)
        .Field("btnKey", &UIButtonColor::btnKey)
        .Field("eventID", &UIButtonColor::eventID)
        .Field("IsPressCount", &UIButtonColor::IsPressCount);
}

}  // namespace toolkit
