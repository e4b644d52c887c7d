#pragma once
// Vector, grid-step, angle and bit helpers. The walk grid lies in the X-Z
// plane with one world unit per cell; Y is up and +Z is forward.
// Main thread only: tmpPos is one shared scratch value.

#include <cstdint>

#include "engine/Quaternion.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

class CMathX {
public:
    using Vector3 = engine::Vector3;

    // Written by VectorTranslator, RandomEularY and EularOfHorizontal.
    static Vector3 tmpPos;

    CMathX() = default;

    static Vector3 Direction(Vector3 from, Vector3 to);
    // The 8-way grid step toward to; diagonals are not normalized.
    static Vector3 DirectionGrid(Vector3 from, Vector3 to);
    // n steps from the centre of from's cell toward to, on the floor.
    static Vector3 PositionNextGrid(Vector3 from, Vector3 to, int32_t n);
    static Vector3 PositionNextGridByDir(Vector3 from, Vector3 dir, int32_t n);
    // Same cell by floor of X and Z; Y ignored.
    static bool CompareGrid(Vector3 from, Vector3 to);
    static float Distance(Vector3 from, Vector3 to);
    static float DistanceSquare(Vector3 from, Vector3 to);
    static float DistanceOfHorizontal(Vector3 from, Vector3 to);
    static float DistanceOfVertical(Vector3 from, Vector3 to);
    static float GetScreemDistance(float fromX, float fromY, float toX, float toY);
    // Strictly inside: points on an edge are outside.
    static bool GetIfInRectArea(engine::Vector2 pos, engine::Rect rect);
    static float Angle(Vector3 from, Vector3 to, Vector3 direction);
    static Vector3 EularAngle(Vector3 direction);
    static Vector3 EularAngle(Vector3 from, Vector3 to);
    static Vector3 GetEualrAngleFormDirection(Vector3 direction);
    static Vector3 EularOfHorizontal(Vector3 from, Vector3 to);
    static float GapValueBetweenEuler(Vector3 a, Vector3 b);
    static Vector3 VectorTranslator(Vector3 vec, float scale, float offset, bool rounding);
    static Vector3 RandomEularY();
    static Vector3 VectorFormTo(engine::Quaternion q, Vector3 v);

    static int32_t bit_and(int32_t a, int32_t b);
    static int32_t bit_or(int32_t a, int32_t b);
    static int32_t bit_not(int32_t a);
    static int32_t bit_left(int32_t a, int32_t num);
    static int32_t bit_right(int32_t a, int32_t num);
};
