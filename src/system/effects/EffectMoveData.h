#pragma once
// Flight parameters of one play: where an effect flies from and to, how
// fast, on which shape, and whom it homes on. Scripts fill it.

#include <cstdint>

#include "engine/Vector3.h"

class EffectMoveData {
public:
    engine::Vector3 startPos;
    engine::Vector3 endPos;
    float speed = 0;
    float rate = 0;
    float minHeight = 0;
    float maxHeight = 0;
    float delay = 0;
    bool random = false;
    int32_t direction = 0;
    int32_t path = 0;
    uint32_t targetUid = 0;
    int32_t posType = 0;
    bool isLookAt = false;

    // Every field zero or false.
    void reset() { *this = EffectMoveData(); }

    static constexpr int32_t DIR_LEFT = 2, DIR_RIGHT = 4, DIR_UP = 8, DIR_DOWN = 16;
    static constexpr int32_t PATH_LINE = 0, PATH_CURVE = 1;
};
