/*
 * Stores a box as its centre and half its size; corners are worked out on demand, and growing the
 * box to hold a point goes through them and back. A point or box that just touches a face counts
 * as inside or overlapping.
 */
#pragma once

#include "engine/Vector3.h"

namespace engine {

// Axis-aligned box.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    void SetSize(Vector3 s) { extents = s * 0.5f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 mn, Vector3 mx) {
        // Corners 2 and 6 on an axis give extent 2 and centre 4; the centre needs the new extents.
        extents = (mx - mn) * 0.5f;
        center = mn + extents;
    }

    bool Contains(Vector3 p) const {
        Vector3 a = min(), b = max();
        return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
    }
    bool Intersects(const Bounds& o) const {
        Vector3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& o) {
        Encapsulate(o.center - o.extents);
        Encapsulate(o.center + o.extents);
    }
    // An amount of 2 makes the box 2 larger on each axis, 1 at either side.
    void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }

    friend bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
    friend bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }
};

}  // namespace engine
