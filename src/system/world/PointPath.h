#pragma once
// One node of a camera path: where the camera flies to, its X and Y Euler
// angles there, the seconds the flight takes and the seconds it holds.

#include <optional>
#include <string>
#include <string_view>

#include "engine/Vector3.h"

class PointPath {
public:
    engine::Vector3 pos;
    engine::Vector3 euler;  // Z always 0
    float EJ_X = 0, EJ_Y = 0;
    float tweenTime = 0;
    float stayTime = 0;

    PointPath() = default;
    PointPath(float x, float y, float z, float ejX, float ejY, float tween, float stay);

    // "x,y,z,eulerX,eulerY,tweenTime,stayTime": seven finite decimal numbers
    // (spaces around them allowed, further fields ignored); none with the
    // reason in `error` otherwise.
    static std::optional<PointPath> Parse(std::string_view text, std::string* error);
};
