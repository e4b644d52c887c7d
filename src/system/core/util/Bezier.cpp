/*
 * Evaluates the curve as a cubic polynomial in t and rebuilds its coefficients only when a control
 * point differs from its copy in b0 to b3.
 */
#include "system/core/util/Bezier.h"

Bezier::Bezier(Vector3 v0, Vector3 v1, Vector3 v2, Vector3 v3) : p0(v0), p1(v1), p2(v2), p3(v3) {}

Bezier::Vector3 Bezier::GetPointAtTime(float t) {
    if (p0 != b0 || p1 != b1 || p2 != b2 || p3 != b3) SetConstant();
    const float t2 = t * t;
    const float t3 = t2 * t;
    tmpPos = {Ax * t3 + Bx * t2 + Cx * t + p0.x, Ay * t3 + By * t2 + Cy * t + p0.y, Az * t3 + Bz * t2 + Cz * t + p0.z};
    return tmpPos;
}

void Bezier::SetConstant() {
    const Vector3 c = 3.0f * p1;
    // p0 + p1 and p3 + p2 are the absolute handle positions.
    const Vector3 b = 3.0f * ((p3 + p2) - (p0 + p1)) - c;
    const Vector3 a = p3 - p0 - c - b;
    Cx = c.x, Cy = c.y, Cz = c.z;
    Bx = b.x, By = b.y, Bz = b.z;
    Ax = a.x, Ay = a.y, Az = a.z;
    b0 = p0, b1 = p1, b2 = p2, b3 = p3;
}
