#pragma once
// A queued server move, pooled by the avatar registry.

#include <cstdint>

#include "engine/Vector3.h"

class dataMove {
public:
    uint32_t uid = 0;
    float dis = 0;
    engine::Vector3 pos;
    void setData(uint32_t u, engine::Vector3 p, float d) {
        uid = u;
        pos = p;
        dis = d;
    }
};
