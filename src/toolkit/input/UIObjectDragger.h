#pragma once
// On a widget with a hit box: dragging it moves `target` (its own object
// when unset) with the pointer, along the allowed axes (scale 0 fixes an
// axis), on the plane of the target.

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

namespace toolkit {

class UIObjectDragger : public engine::SwitchableComponent {
public:
    engine::Ref<engine::Transform> target;
    engine::Vector3 dragMovement{1, 1, 0};

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIObjectDragger>& f);

private:
    engine::Transform* Target() const { return target ? target.get() : GetTransform(); }
    bool PointerInParent(engine::Vector3* local) const;
    engine::Vector3 mLast;
    bool mPressed = false;
};

}  // namespace toolkit
