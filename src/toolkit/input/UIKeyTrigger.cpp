#include "toolkit/input/UIKeyTrigger.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/widgets/UIInput.h"

namespace toolkit {

using engine::Input;
using engine::KeyCode;

bool UIKeyTrigger::ModifierHeld() const {
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    const bool ctrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
    const bool alt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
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
    if (keyCode == KeyCode::None) return;
    engine::GameObject* sel = UICamera::selectedObject();
    if (sel && sel != GetGameObject() && sel->GetComponent<UIInput>()) return;
    engine::Ref<engine::GameObject> go(GetGameObject());
    const bool press = action != Action::Select;
    if (Input::GetKeyDown(keyCode) && ModifierHeld() && !mPressed) {
        mPressed = true;
        if (press) UICamera::Notify(go.get(), "OnPress", true);
    }
    if (Input::GetKeyUp(keyCode) && mPressed) {
        mPressed = false;
        if (press && !go->IsDestroyed()) {
            UICamera::Notify(go.get(), "OnPress", false);
            UICamera::Notify(go.get(), "OnClick");
        }
        if (action != Action::PressAndClick && !go->IsDestroyed()) UICamera::SetSelectedObject(go.get());
    }
}

void UIKeyTrigger::OnDisable() {
    // A press that began ends, without a click.
    if (!mPressed) return;
    mPressed = false;
    if (action != Action::Select) UICamera::Notify(GetGameObject(), "OnPress", false);
}

void UIKeyTrigger::CopyFrom(const engine::Component& source) {
    Behaviour::CopyFrom(source);
    const auto& o = static_cast<const UIKeyTrigger&>(source);
    keyCode = o.keyCode, modifier = o.modifier, action = o.action;
}

}  // namespace toolkit
