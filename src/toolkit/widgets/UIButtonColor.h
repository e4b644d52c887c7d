/*
 * Holds a state and a resting colour for one widget, and maps pointer messages to a tint through
 * the virtual SetState. Subclasses can widen SetState and narrow isEnabled without touching the
 * message handling.
 */
#pragma once
// Tints a target widget by state: normal, hover, pressed, disabled.

#include <string>

#include "engine/Color.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"

namespace toolkit {

class UIWidget;

class UIButtonColor : public engine::SwitchableComponent {
public:
    enum class State { Normal, Hover, Pressed, Disabled };

    engine::Ref<engine::GameObject> tweenTarget;  // null: this object
    engine::Color hover{0.88f, 1, 0.94f, 1};
    engine::Color pressed{0.72f, 0.72f, 0.72f, 1};
    engine::Color disabledColor{0.5f, 0.5f, 0.5f, 1};
    // Event fields the scripts set on buttons.
    std::string btnKey;
    std::string eventID;
    bool IsPressCount = false;
    bool IsPressedNow = false;
    engine::Ref<engine::GameObject> eventView;

    State state() const { return mState; }
    virtual void SetState(State s, bool immediate);
    engine::Color defaultColor();
    void SetDefaultColor(engine::Color c);
    // Virtual so a subclass can add its own condition, as UIButton does with its own switch; while
    // it is false, ReceiveMessage here takes no message.
    virtual bool isEnabled() const { return IsActiveAndEnabled(); }

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIButtonColor>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;
    UIWidget* targetWidget() const;

    State mState = State::Normal;
    engine::Color mDefault = engine::Color::white();
    // True once mDefault was read from the widget or set by SetDefaultColor; the widget's colour
    // is not read again after that.
    bool mInitDone = false;
};

}  // namespace toolkit
