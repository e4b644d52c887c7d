#include "toolkit/input/UIKeyTrigger.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/widgets/UIInput.h"

namespace toolkit {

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
    engine::Ref<engine::GameObject> go(GetGameObject());
    const bool press = action != Action::Select;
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
    const auto& o = static_cast<const UIKeyTrigger&>(source);
    keyCode = o.keyCode, modifier = o.modifier, action = o.action;
}

}  // namespace toolkit
