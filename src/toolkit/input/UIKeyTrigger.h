#pragma once
// A key that works the control on this object: while the key (with its
// modifier) goes down the object gets a press, and when it comes up the
// release and a click; or the key selects the object; or both. Keys typed
// into a selected input belong to the input and trigger nothing.

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Key.h"
#include "engine/SwitchableComponent.h"

namespace toolkit {

class UIKeyTrigger : public engine::SwitchableComponent {
public:
    enum class Modifier { Any, None, Shift, Control, Alt };
    enum class Action { PressAndClick, Select, All };

    engine::Key keyCode = engine::Key::None;
    Modifier modifier = Modifier::Any;
    Action action = Action::PressAndClick;

    bool isPressed() const { return mPressed; }
    static void DeclareFields(engine::Fields<UIKeyTrigger>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    bool ModifierHeld() const;
    bool mPressed = false;
};

}  // namespace toolkit
