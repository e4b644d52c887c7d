#pragma once
// World placements of transforms for the UI camera's hit test, with the
// plane's normal and duals, kept while the transform's world stamp stays,
// so presses recompute only what moved since the last one.

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/Transform.h"
#include "engine/Vector3.h"

namespace toolkit {

class UIWorldCache {
public:
    struct Placement {
        // world = origin + ax * x + ay * y + az * z
        engine::Vector3 origin, ax, ay, az;
        // The local xy plane's normal (ax x ay) and the duals that read local
        // x and y back from a point on the plane; planar is false when the
        // plane collapsed (a zero scale), which nothing can hit.
        engine::Vector3 normal, dualX, dualY;
        float normalLength = 0;
        bool planar = false;
    };

    // What a caller keeps to skip the table's look-up while nothing changed.
    struct Handle {
        const engine::Transform* transform = nullptr;
        const Placement* placement = nullptr;
        uint64_t stamp = 0;
        uint64_t clears = 0;
    };

    static const Placement& Get(const engine::Transform* t);
    static const Placement& Get(const engine::Transform* t, Handle& h);
    // Local x, y of the point where a ray meets the transform's xy plane;
    // false when it misses (parallel or collapsed). world gets the point.
    // Inline: the hit test runs it for every box.
    static bool HitPlane(const Placement& p, engine::Vector3 rayOrigin, engine::Vector3 rayDir, float* x, float* y,
                         engine::Vector3* world) {
        if (!p.planar) return false;
        const float denom = engine::Vector3::Dot(rayDir, p.normal);
        if (std::fabs(denom) < 1e-9f * p.normalLength) return false;
        const engine::Vector3 hit = rayOrigin + rayDir * (engine::Vector3::Dot(p.origin - rayOrigin, p.normal) / denom);
        const engine::Vector3 d = hit - p.origin;
        *x = engine::Vector3::Dot(d, p.dualX);
        *y = engine::Vector3::Dot(d, p.dualY);
        *world = hit;
        return true;
    }
    static bool HitPlane(const engine::Transform* t, engine::Vector3 rayOrigin, engine::Vector3 rayDir, float* x,
                         float* y, engine::Vector3* world) {
        return HitPlane(Get(t), rayOrigin, rayDir, x, y, world);
    }
    // Local x, y of a world point on (or projected onto) the plane.
    static bool ToPlane(const engine::Transform* t, engine::Vector3 world, float* x, float* y);
    // How many placements were computed since the start (measurements).
    static uint64_t computed();
    // Entries held, current or stale.
    static size_t size();
};

}  // namespace toolkit
