#pragma once
// A surface items can be dropped on; they go under reparentTarget (itself
// when unset).

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"

namespace toolkit {

class UIDropContainer : public engine::SwitchableComponent {
public:
    engine::Ref<engine::Transform> reparentTarget;
    static void DeclareFields(engine::Fields<UIDropContainer>& f);
};

}  // namespace toolkit
