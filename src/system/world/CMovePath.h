#pragma once
// Whether the local player can walk from one point to another on the walk
// grid (the joystick and the map press ask before moving).

#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"

class CMovePath : public engine::SwitchableComponent {
public:
    static engine::Ref<CMovePath> g_instance;
    // Added to the main camera's object when missing.
    static CMovePath* getInstance();

    // False when the end's cell is a wall; otherwise whether a path exists.
    bool isCanMovePoint(engine::Vector3 pStratPos, engine::Vector3 pEndPos) const;
};
