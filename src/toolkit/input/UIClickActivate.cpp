/*
 * Switches a list of objects on and off from a click or from a toggle on the same object. Start
 * resolves the paths into targets and, if there is a toggle, subscribes to it; from then on Follow
 * does the work and clicks are turned down.
 */
#include "toolkit/input/UIClickActivate.h"

#include "engine/ComponentFields.h"
#include "toolkit/UIObjectPath.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/widgets/UIToggle.h"

namespace toolkit {

void UIClickActivate::DeclareFields(engine::Fields<UIClickActivate>& f) {
    f.Field("targets", &UIClickActivate::targetPaths)
        .Field("state", &UIClickActivate::state)
        .Field("flip", &UIClickActivate::flip);
}

void UIClickActivate::Activate() {
    // Loops over a copy, because SetActive can run code that changes targets.
    for (const engine::Ref<engine::GameObject>& t : std::vector<engine::Ref<engine::GameObject>>(targets)) {
        if (!t) continue;
        t->SetActive(flip ? !t->GetActiveSelf() : state);
    }
}

void UIClickActivate::Follow(bool toggleValue) {
    // With state false the value is inverted: a toggle that is on turns the targets off.
    for (const engine::Ref<engine::GameObject>& t : std::vector<engine::Ref<engine::GameObject>>(targets))
        if (t) t->SetActive(state ? toggleValue : !toggleValue);
}

bool UIClickActivate::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != UIMessage::Click || !IsActiveAndEnabled() || GetComponent<UIToggle>()) return false;
    Activate();
    return true;
}

void UIClickActivate::Start() {
    for (const std::string& p : targetPaths)
        if (engine::GameObject* go = FindByPath(GetGameObject(), p)) targets.emplace_back(go);
    // Paths that found nothing are dropped too and are not looked up again.
    targetPaths.clear();
    engine::Ref<UIToggle> toggle = GetComponent<UIToggle>();
    if (!toggle || mListening) return;
    mListening = true;
    // Brings the targets in line at once, without waiting for the first change.
    Follow(toggle->value());
    engine::Ref<UIClickActivate> self(this);
    toggle->onChange.Add([self] {
        if (!self->IsDestroyed() && self->IsActiveAndEnabled() && UIToggle::current)
            self->Follow(UIToggle::current->value());
    });
}

void UIClickActivate::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    // DeclareFields lists the paths but not these references, so they are copied by hand.
    targets = static_cast<const UIClickActivate&>(source).targets;
}

}  // namespace toolkit
