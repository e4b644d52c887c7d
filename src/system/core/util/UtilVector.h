#pragma once
// Grid-cell centres: the whole part (toward zero) of X and Z plus 0.5.

#include "engine/Vector2.h"
#include "engine/Vector3.h"

class UtilVector {
public:
    static engine::Vector3 NormalizeGrid(engine::Vector3 v);
    static engine::Vector2 NormalizeGrid(engine::Vector2 v);
};
