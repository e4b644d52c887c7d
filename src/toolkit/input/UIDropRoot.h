#pragma once
// Dragged items travel under the last enabled drop root.

#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"

namespace toolkit {

class UIDropRoot : public engine::SwitchableComponent {
public:
    static engine::Transform* root();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace toolkit
