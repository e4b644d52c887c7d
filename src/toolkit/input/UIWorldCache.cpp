#include "toolkit/input/UIWorldCache.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

using engine::Vector3;

namespace {

// Entries are recomputed in place when the stamp has moved on, so a frame
// in which things move allocates nothing once every transform has an entry.
// A transform made at a freed one's address finds a stale entry (making it
// moved the stamp on). Entries of transforms long gone are dropped when the
// table holds far more than the last stamp used.
struct Entry {
    uint64_t stamp = ~uint64_t(0);
    UIWorldCache::Placement placement;
};

struct Cache {
    uint64_t stamp = ~uint64_t(0);
    std::unordered_map<const engine::Transform*, Entry> entries;
    size_t used = 0;
    uint64_t computed = 0;
};

constexpr size_t kPruneAbove = 4096;

Cache& TheCache() {
    static Cache c;
    return c;
}

// The linear part of a placement applied to a vector.
Vector3 Apply(const UIWorldCache::Placement& p, Vector3 v) { return p.ax * v.x + p.ay * v.y + p.az * v.z; }

}  // namespace

const UIWorldCache::Placement& UIWorldCache::Get(const engine::Transform* t) {
    Cache& c = TheCache();
    const uint64_t now = engine::Transform::changeStamp();
    if (c.stamp != now) {
        if (c.entries.size() > kPruneAbove && c.entries.size() > 4 * std::max<size_t>(c.used, 1)) c.entries.clear();
        c.stamp = now;
        c.used = 0;
    }
    Entry& e = c.entries[t];  // references stay valid while the table grows
    if (e.stamp == now) return e.placement;
    const engine::Quaternion r = t->GetLocalRotation();
    const Vector3 s = t->GetLocalScale();
    Placement p;
    p.origin = t->GetLocalPosition();
    // The rotation's matrix columns, scaled (local rotations are unit).
    const float x = r.x, y = r.y, z = r.z, w = r.w;
    p.ax = Vector3(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)) * s.x;
    p.ay = Vector3(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)) * s.y;
    p.az = Vector3(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)) * s.z;
    if (const engine::Transform* parent = t->GetParent()) {
        // References into the map stay valid while it grows.
        const Placement& pp = Get(parent);
        p.origin = pp.origin + Apply(pp, p.origin);
        p.ax = Apply(pp, p.ax);
        p.ay = Apply(pp, p.ay);
        p.az = Apply(pp, p.az);
    }
    p.normal = Vector3::Cross(p.ax, p.ay);
    const float n2 = p.normal.sqrMagnitude();
    p.planar = n2 > 1e-30f;
    if (p.planar) {
        p.dualX = Vector3::Cross(p.ay, p.normal) / n2;
        p.dualY = Vector3::Cross(p.normal, p.ax) / n2;
    }
    ++c.computed;
    ++c.used;
    e.stamp = now;
    e.placement = p;
    return e.placement;
}

const UIWorldCache::Placement& UIWorldCache::Get(const engine::Transform* t, Handle& h) {
    // Entries keep their place until the table is pruned, which only happens
    // when the stamp moves on.
    const uint64_t now = engine::Transform::changeStamp();
    if (h.stamp == now && h.transform == t && h.placement && TheCache().stamp == now) return *h.placement;
    const Placement& p = Get(t);
    h = {t, &p, now};
    return p;
}

bool UIWorldCache::HitPlane(const Placement& p, Vector3 rayOrigin, Vector3 rayDir, float* x, float* y, Vector3* world) {
    if (!p.planar) return false;
    const float denom = Vector3::Dot(rayDir, p.normal);
    if (std::fabs(denom) < 1e-9f * p.normal.magnitude()) return false;
    const Vector3 hit = rayOrigin + rayDir * (Vector3::Dot(p.origin - rayOrigin, p.normal) / denom);
    const Vector3 d = hit - p.origin;
    *x = Vector3::Dot(d, p.dualX);
    *y = Vector3::Dot(d, p.dualY);
    *world = hit;
    return true;
}

bool UIWorldCache::ToPlane(const engine::Transform* t, Vector3 world, float* x, float* y) {
    const Placement& p = Get(t);
    if (!p.planar) return false;
    const Vector3 d = world - p.origin;
    *x = Vector3::Dot(d, p.dualX);
    *y = Vector3::Dot(d, p.dualY);
    return true;
}

uint64_t UIWorldCache::computed() { return TheCache().computed; }

size_t UIWorldCache::size() { return TheCache().entries.size(); }

}  // namespace toolkit
