#pragma once
// Dragged items travel under the last enabled drop root.

#include "engine/Behaviour.h"
#include "engine/Transform.h"

namespace toolkit {

class UIDropRoot : public engine::Behaviour {
public:
    static engine::Transform* root();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace toolkit
