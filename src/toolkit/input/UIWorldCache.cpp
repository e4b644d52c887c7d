#include "toolkit/input/UIWorldCache.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

using engine::Vector3;

namespace {

// Entries are recomputed in place when their transform's world stamp has
// moved on, so a frame in which things move allocates nothing once every
// transform has an entry, and a move recomputes only the entries of the
// transforms it carried along. A transform made at a freed one's address
// finds a stale entry (world stamps are never reused). Entries of transforms
// long gone are dropped when the table holds far more than the last change
// of the transform tree used.
struct Entry {
    uint64_t stamp = 0;
    UIWorldCache::Placement placement;
};

struct Cache {
    uint64_t stamp = ~uint64_t(0);
    std::unordered_map<const engine::Transform*, Entry> entries;
    size_t used = 0;
    uint64_t computed = 0;
    uint64_t clears = 0;  // handles into the table hold while this stays
};

constexpr size_t kPruneAbove = 4096;

Cache& TheCache() {
    static Cache c;
    return c;
}

}  // namespace

const UIWorldCache::Placement& UIWorldCache::Get(const engine::Transform* t) {
    Cache& c = TheCache();
    const uint64_t now = engine::Transform::changeStamp();
    if (c.stamp != now) {
        if (c.entries.size() > kPruneAbove && c.entries.size() > 4 * std::max<size_t>(c.used, 1)) {
            c.entries.clear();
            ++c.clears;
        }
        c.stamp = now;
        c.used = 0;
    }
    Entry& e = c.entries[t];  // references stay valid while the table grows
    const uint64_t placed = t->worldStamp();
    if (e.stamp == placed) return e.placement;
    const engine::Matrix3x4& m = t->localToWorldMatrix();
    Placement p;
    p.origin = m.origin;
    p.ax = m.ax;
    p.ay = m.ay;
    p.az = m.az;
    p.normal = Vector3::Cross(p.ax, p.ay);
    const float n2 = p.normal.sqrMagnitude();
    p.planar = n2 > 1e-30f;
    p.normalLength = std::sqrt(n2);
    if (p.planar) {
        p.dualX = Vector3::Cross(p.ay, p.normal) / n2;
        p.dualY = Vector3::Cross(p.normal, p.ax) / n2;
    }
    ++c.computed;
    ++c.used;
    e.stamp = placed;
    e.placement = p;
    return e.placement;
}

const UIWorldCache::Placement& UIWorldCache::Get(const engine::Transform* t, Handle& h) {
    // Entries keep their place until the table is cleared.
    const uint64_t placed = t->worldStamp();
    if (h.stamp == placed && h.transform == t && h.placement && h.clears == TheCache().clears) return *h.placement;
    const Placement& p = Get(t);
    h = {t, &p, placed, TheCache().clears};
    return p;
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
