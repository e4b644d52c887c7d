/*
 * Polls one key each Update and turns its down and up into messages or a selection on its own
 * object. mPressed links the two halves: a down that passes the modifier check sets it, and an up
 * counts only while it is set. Selecting happens on the up, after any click. OnDisable closes a
 * press left open.
 */
#include "toolkit/input/UIKeyTrigger.h"

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/JsonFields.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/widgets/UIInput.h"

namespace toolkit {

void UIKeyTrigger::DeclareFields(engine::Fields<UIKeyTrigger>& f) {
    f.Custom("keyCode",
             [](UIKeyTrigger& k, const nlohmann::json& v) {
                 // Any code a keyboard may report, not only the named ones.
                 int code = 0;
                 // When the read fails or the code is negative, keyCode keeps its old value.
                 if (!engine::JsonFields::ReadInt(v, code) || code < 0) return false;
                 k.keyCode = static_cast<engine::Key>(code);
                 return true;
             })
        .Field("modifier", &UIKeyTrigger::modifier)
        .Field("action", &UIKeyTrigger::action);
}

using engine::Input;
using engine::Key;

bool UIKeyTrigger::ModifierHeld() const {
    const bool shift = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
    const bool ctrl = Input::GetKey(Key::LeftControl) || Input::GetKey(Key::RightControl);
    const bool alt = Input::GetKey(Key::LeftAlt) || Input::GetKey(Key::RightAlt);
    switch (modifier) {
        case Modifier::Any:
            return true;
        case Modifier::None:
            // None demands that all three are up, while Shift, Control and Alt ignore the others:
            // Control+Shift passes for Shift.
            return !shift && !ctrl && !alt;
        case Modifier::Shift:
            return shift;
        case Modifier::Control:
            return ctrl;
        case Modifier::Alt:
            return alt;
    }
    return false;
}

void UIKeyTrigger::Update() {
    if (keyCode == Key::None) return;
    engine::GameObject* sel = UICamera::selectedObject();
    if (sel && sel != GetGameObject() && sel->GetComponent<UIInput>()) return;
    // Handlers may destroy the object, so a reference is held and IsDestroyed is asked before the
    // later steps.
    engine::Ref<engine::GameObject> go(GetGameObject());
    const bool press = action != Action::Select;
    // The modifier counts only on the way down: with Shift+A, letting go of Shift first still
    // gives the click when A comes up.
    if (Input::GetKeyDown(keyCode) && ModifierHeld() && !mPressed) {
        mPressed = true;
        if (press) UICamera::Notify(go.get(), UIMessage::Press, true);
    }
    if (Input::GetKeyUp(keyCode) && mPressed) {
        mPressed = false;
        if (press && !go->IsDestroyed()) {
            UICamera::Notify(go.get(), UIMessage::Press, false);
            UICamera::Notify(go.get(), UIMessage::Click);
        }
        if (action != Action::PressAndClick && !go->IsDestroyed()) UICamera::SetSelectedObject(go.get());
    }
}

void UIKeyTrigger::OnDisable() {
    // A press that began ends, without a click.
    if (!mPressed) return;
    mPressed = false;
    if (action != Action::Select) UICamera::Notify(GetGameObject(), UIMessage::Press, false);
}

void UIKeyTrigger::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    // keyCode, declared through Custom rather than Field, is carried over by hand.
    keyCode = static_cast<const UIKeyTrigger&>(source).keyCode;
}

}  // namespace toolkit
