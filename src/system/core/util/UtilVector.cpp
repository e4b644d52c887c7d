/*
 * Truncates and adds 0.5, so 2.7 becomes 2.5 and -2.7 becomes -1.5; the Vector3 form keeps y.
 */
#include "system/core/util/UtilVector.h"

#include <cmath>

engine::Vector3 UtilVector::NormalizeGrid(engine::Vector3 v) {
    return {std::trunc(v.x) + 0.5f, v.y, std::trunc(v.z) + 0.5f};
}

engine::Vector2 UtilVector::NormalizeGrid(engine::Vector2 v) {
    return {std::trunc(v.x) + 0.5f, std::trunc(v.y) + 0.5f};
}
