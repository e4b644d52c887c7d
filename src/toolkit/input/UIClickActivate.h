#pragma once
// Turns target objects on or off from a control: with a toggle on this
// object the targets follow its value (its opposite when `state` is false);
// otherwise a click sets them to `state`, or flips each of them with `flip`.

#include <string>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"

namespace toolkit {

class UIClickActivate : public engine::SwitchableComponent {
public:
    std::vector<engine::Ref<engine::GameObject>> targets;
    // Targets named from a template (see UIObjectPath.h), added when it starts.
    std::vector<std::string> targetPaths;
    bool state = true;
    bool flip = false;

    // What a click does (without a toggle).
    void Activate();
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIClickActivate>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;

private:
    void Follow(bool toggleValue);
    bool mListening = false;
};

}  // namespace toolkit
