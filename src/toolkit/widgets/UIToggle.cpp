/*
 * Holds an on/off state and makes toggles with the same nonzero group exclude each other. A click
 * arrives in ReceiveMessage and goes to SetValue, which asks the gate, applies the group rule and
 * raises the event; Set makes the change and runs onChange. Enabled toggles sit in one static list
 * that Set and GetActiveToggle walk, so a disabled toggle is not switched off by its group.
 */
#include "toolkit/widgets/UIToggle.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "toolkit/input/UIEventHost.h"
#include "toolkit/input/UIMessage.h"

namespace toolkit {

std::string UIToggle::m_strLuaFnOpen = "biz_open_sys.OpenClick";
UIToggle* UIToggle::current = nullptr;

namespace {
std::vector<UIToggle*>& Toggles() {
    static std::vector<UIToggle*> l;
    return l;
}
}  // namespace

const std::vector<UIToggle*>& UIToggle::list() { return Toggles(); }

UIToggle* UIToggle::GetActiveToggle(int group) {
    // Group 0 gets no special treatment here: asking for it gives the first ungrouped toggle that
    // is on.
    for (UIToggle* t : Toggles())
        if (t->group == group && t->value()) return t;
    return nullptr;
}

void UIToggle::SetValue(bool on) {
    // The gate or a change handler may destroy the toggle, so a reference is held while
    // IsDestroyed is asked afterwards.
    engine::Ref<UIToggle> self(this);
    // Only turning on asks the gate; a veto keeps the value and raises nothing.
    if (on && (!UIEventHost::Gate(m_strLuaFnOpen, GetGameObject()) || IsDestroyed())) return;
    if (!mStarted) {
        startsActive = on;
    } else if (group == 0 || on || optionCanBeNone || !mIsActive) {
        Set(on);
    }
    // Raised also when the group refused the change.
    if (!IsDestroyed()) UIEventHost::Raise(eventID, GetGameObject(), targetKey);
}

// Applies neither the gate nor the rule against an empty group. With notify false, the others in
// the group go off silently too.
void UIToggle::Set(bool on, bool notify) {
    if (!mStarted) {
        mIsActive = on;
        startsActive = on;
        if (activeSprite) activeSprite->SetActive(on);
        return;
    }
    if (mIsActive == on) return;
    // Turning one on in a group turns the others off first.
    if (group != 0 && on)
        for (UIToggle* t : std::vector<UIToggle*>(Toggles()))
            if (t != this && t->group == group) t->Set(false, notify);
    // Until here this toggle still reads as off, also to the handlers of the others just switched
    // off.
    mIsActive = on;
    if (activeSprite) activeSprite->SetActive(on);
    if (!notify) return;
    // A handler may set another toggle, so the outer value of current is put back afterwards.
    UIToggle* was = current;
    current = this;
    onChange.Execute();
    current = was;
}

bool UIToggle::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != UIMessage::Click || !IsActiveAndEnabled()) return false;
    SetValue(!value());
    return true;
}

void UIToggle::OnEnable() {
    if (std::find(Toggles().begin(), Toggles().end(), this) == Toggles().end()) Toggles().push_back(this);
}

void UIToggle::OnDisable() {
    auto& l = Toggles();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void UIToggle::Start() {
    // Starting from the opposite state makes Set see a change and update activeSprite. mStarted
    // must be true before that call, or Set would only record the value. Only a toggle that starts
    // on notifies.
    mIsActive = !startsActive;
    mStarted = true;
    const bool notifyFirst = startsActive;
    Set(startsActive, notifyFirst);
}

void UIToggle::DeclareFields(engine::Fields<UIToggle>& f) {
    f.Field("group", &UIToggle::group)
        .Field("startsActive", &UIToggle::startsActive)
        .Field("optionCanBeNone", &UIToggle::optionCanBeNone)
        .Field("activeSprite", &UIToggle::activeSprite)
        .OwnTree()
        .Field("eventID", &UIToggle::eventID)
        .Field("targetKey", &UIToggle::targetKey);
}

void UIToggle::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    // A copy of a started toggle starts in the state the original is in now.
    startsActive = static_cast<const UIToggle&>(source).value();
}

}  // namespace toolkit
