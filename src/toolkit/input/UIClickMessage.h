#pragma once
// Sends a message by name (with this object as the argument) to a target,
// and to its children when asked, when its trigger fires; a two-way trigger
// sends on the way on only.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "toolkit/input/TriggerMatch.h"

namespace toolkit {

class UIClickMessage : public engine::SwitchableComponent {
public:
    engine::Ref<engine::GameObject> target;  // null: this object
    // Names the target from a template (see UIObjectPath.h) when none is set.
    std::string targetPath;
    std::string functionName;
    TriggerOn trigger = TriggerOn::Click;
    bool includeChildren = false;

    // Sends now; returns how many components answered.
    int Send();

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIClickMessage>& f);
    void CopyFrom(const engine::Component& source) override;

private:
    bool mSending = false;
};

}  // namespace toolkit
