#pragma once
// A cubic Bezier curve for the scripts. p1 is the first handle as an offset
// from p0, p2 the second handle as an offset from p3. The coefficients are
// recomputed whenever a point has changed since the last evaluation.

#include "engine/Vector3.h"

class Bezier {
public:
    using Vector3 = engine::Vector3;

    Bezier(Vector3 v0, Vector3 v1, Vector3 v2, Vector3 v3);

    // t is not clamped: values outside 0..1 extrapolate.
    Vector3 GetPointAtTime(float t);

    Vector3 p0, p1, p2, p3;
    float ti = 0;  // free for the scripts; the curve ignores it
    Vector3 b0, b1, b2, b3;
    float Ax = 0, Ay = 0, Az = 0, Bx = 0, By = 0, Bz = 0, Cx = 0, Cy = 0, Cz = 0;
    Vector3 tmpPos;

private:
    void SetConstant();
};
