/*
 * Adds sprites per state, a gated script event and click callbacks to the colour button. SetState
 * lets the base class change state and then swaps the sprite, after counting the press if that is
 * switched on. ReceiveMessage handles clicks itself and passes other messages to the base. Both
 * ask the gate before raising the event, and check afterwards whether a handler destroyed the
 * button.
 */
#include "toolkit/widgets/UIButton.h"

#include "engine/ComponentFields.h"
#include "toolkit/input/UIEventHost.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/widgets/UISprite.h"

namespace toolkit {

UIButton* UIButton::current = nullptr;
// The name passed to the gate before a counted press or a click; a refusal stops either.
std::string UIButton::m_strLuaFnOpen = "biz_open_sys.OpenClick";

void UIButton::SetIsEnabled(bool on) {
    // Setting the same value again leaves the present state alone, so a hovered button does not
    // drop back to Normal.
    if (on == mButtonEnabled) return;
    mButtonEnabled = on;
    SetState(on ? State::Normal : State::Disabled, true);
}

void UIButton::SetState(State s, bool immediate) {
    if (IsPressCount && s == State::Pressed) {
        IsPressedNow = true;
        if (!eventID.empty()) {
            engine::Ref<UIButton> self(this);
            if (!UIEventHost::Gate(m_strLuaFnOpen, GetGameObject()) || IsDestroyed()) {
                // A vetoed press never happened: no state change and no press flag.
                IsPressedNow = false;
                return;
            }
            // The prefix tells presses from clicks: with btnKey "buy" a press raises
            // "presscountbuy" and a click "buy".
            UIEventHost::Raise(eventID, GetGameObject(), "presscount" + btnKey);
            if (IsDestroyed()) return;
        }
    } else if (IsPressCount) {
        // Moving to another state ends the press.
        IsPressedNow = false;
    }
    UIButtonColor::SetState(s, immediate);
    // A state without a sprite of its own falls back to the normal one; if that is empty too, the
    // sprite stays as it is.
    const std::string* name = &normalSprite;
    if (s == State::Hover && !hoverSprite.empty())
        name = &hoverSprite;
    else if (s == State::Pressed && !pressedSprite.empty())
        name = &pressedSprite;
    else if (s == State::Disabled && !disabledSprite.empty())
        name = &disabledSprite;
    if (name->empty()) return;
    engine::GameObject* go = tweenTarget ? tweenTarget.get() : GetGameObject();
    if (engine::Ref<UISprite> sp = go->GetComponent<UISprite>()) sp->SetSpriteName(*name);
}

bool UIButton::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == UIMessage::Click) {
        // A disabled button neither asks the gate nor raises its event.
        if (!isEnabled()) return true;
        if (!eventID.empty()) {
            // Gate, then the event, then the click itself.
            engine::Ref<UIButton> self(this);
            if (!UIEventHost::Gate(m_strLuaFnOpen, GetGameObject()) || IsDestroyed()) return true;
            UIEventHost::Raise(eventID, GetGameObject(), btnKey);
            if (IsDestroyed()) return true;
        }
        // current is set while a button's onClick runs, so a click delivered from inside it is
        // dropped, whichever button it is for.
        if (current || !isEnabled()) return true;  // the gate or the event may have switched it off
        current = this;
        ++mClicks;
        try {
            onClick.Execute();
        } catch (...) {
            // Without this reset an exception would leave current set, and the test above would
            // drop later clicks on every button.
            current = nullptr;
            throw;
        }
        current = nullptr;
        return true;
    }
    return UIButtonColor::ReceiveMessage(name, arg);
}

void UIButton::DeclareFields(engine::Fields<UIButton>& f) {
    f.Base<UIButtonColor>()
        .Field("normalSprite", &UIButton::normalSprite)
        .Field("hoverSprite", &UIButton::hoverSprite)
        .Field("pressedSprite", &UIButton::pressedSprite)
        .Field("disabledSprite", &UIButton::disabledSprite);
}

void UIButton::CopyFrom(const engine::Component& source) {
    UIButtonColor::CopyFrom(source);
    // Switched by code (SetIsEnabled), not by documents.
    mButtonEnabled = static_cast<const UIButton&>(source).mButtonEnabled;
}

}  // namespace toolkit
