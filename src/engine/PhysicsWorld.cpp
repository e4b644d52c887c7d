/*
 * Answers ray casts and box overlaps for the scene's colliders. Each layer has a bucket with a
 * grid over x and z, plus a list of colliders too large for it. Moves and shape changes are just
 * queued; a query first refiles objects that changed layer, then refreshes the buckets its mask
 * selects, so other layers cost nothing until asked about. A collider's slot indexes m_entries,
 * m_hot and m_shapes alike and is reused after removal. A visit stamp per query keeps a collider
 * lying in several cells from being looked at twice.
 */
#include "engine/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LayerStamp.h"
#include "engine/ShapeMath.h"
#include "engine/Transform.h"

namespace engine {

namespace {

// A collider spanning more cells than this is tested on every ray of its layer.
constexpr int64_t kMaxCellsPerCollider = 64;
constexpr float kDefaultCellSize = 4.0f;

// Packs x into the upper 32 bits and z into the lower. Going through uint32_t keeps a negative z
// from spreading its sign over x: (1, -1) gives 0x00000001FFFFFFFF.
uint64_t CellKey(int64_t x, int64_t z) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(static_cast<int32_t>(x))) << 32) |
           static_cast<uint32_t>(static_cast<int32_t>(z));
}

bool FiniteBox(const Bounds& b) { return shape_math::Finite(b.center) && shape_math::Finite(b.extents); }

// The layers of mask with members, lowest first.
template <typename F>
void ForEachLayer(uint32_t layers, F&& f) {
    // Each round clears the lowest set bit, so 0b10100 visits layer 2, then 4. The loop condition
    // also keeps zero from __builtin_ctz, whose result is undefined for it.
    while (layers) {
        f(static_cast<size_t>(__builtin_ctz(layers)));
        layers &= layers - 1;
    }
}

}  // namespace

// Made on first use and kept until the process ends. An engine reset empties the world through the
// listener instead of replacing it, so references to it stay valid.
PhysicsWorld& PhysicsWorld::Instance() {
    static PhysicsWorld* world = [] {
        auto* w = new PhysicsWorld();
        Engine::Instance().AddResetListener([w] { w->Clear(); });
        return w;
    }();
    return *world;
}

PhysicsWorld::PhysicsWorld() { collisionMasks.fill(~uint32_t{0}); }

// Colliders and owners must forget their slots before the entries go: Add turns away a collider
// that still has a slot, and a leftover m_physicsFirst would index an emptied array.
void PhysicsWorld::Clear() {
    for (auto& e : m_entries) {
        if (e.collider) e.collider->m_worldSlot = -1;
        if (e.owner) e.owner->m_physicsFirst = -1;
    }
    m_entries.clear();
    m_hot.clear();
    m_shapes.clear();
    m_free.clear();
    for (auto& b : m_buckets) b = Bucket{};
    m_liveLayers = 0;
    m_count = 0;
    m_cellSize = kDefaultCellSize;
    queriesHitTriggers = true;
    collisionMasks.fill(~uint32_t{0});
}

void PhysicsWorld::SetCellSize(float size) {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(size > 0.0f) || !std::isfinite(size)) return;
    m_cellSize = size;
    // Cells filed under the old size no longer match positions, so each layer is rebuilt when a
    // query next reaches it.
    for (auto& b : m_buckets) b.dirty = true;
}

// Gives the cells a box covers, or an ungridded span when the box is not finite, lies out of cell
// range or covers more than 64 cells: 8 by 8 is still gridded, 9 by 8 is not. The product cannot
// overflow, as each side is at most 2^31 cells.
PhysicsWorld::CellSpan PhysicsWorld::SpanOf(const Bounds& box) const {
    CellSpan s;
    if (!FiniteBox(box) || !CellRange(box, s.x0, s.z0, s.x1, s.z1) ||
        (s.x1 - s.x0 + 1) * (s.z1 - s.z0 + 1) > kMaxCellsPerCollider)
        return CellSpan{};
    s.gridded = true;
    return s;
}

// Files the slot by the box stored in its entry, so SetBox must come first. The span is remembered
// because Unplace has to find the same cells after the box has changed.
void PhysicsWorld::Place(int32_t slot) {
    Entry& e = m_entries[static_cast<size_t>(slot)];
    Bucket& b = m_buckets[static_cast<size_t>(e.layer)];
    Grow(b, e.box);
    e.span = SpanOf(e.box);
    e.placed = true;
    if (!e.span.gridded) {
        b.large.push_back(slot);
        return;
    }
    for (int64_t x = e.span.x0; x <= e.span.x1; ++x)
        for (int64_t z = e.span.z0; z <= e.span.z1; ++z) b.cells[CellKey(x, z)].push_back(slot);
}

namespace {
// Fills the gap with the last element, so removal shifts nothing but the list's order is not kept.
void EraseOne(std::vector<int32_t>& v, int32_t slot) {
    auto it = std::find(v.begin(), v.end(), slot);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
}
}  // namespace

// Works from the remembered span, since Update has already replaced the box by now. Emptied cells
// are erased, or the map would keep growing as colliders wander.
void PhysicsWorld::Unplace(int32_t slot) {
    Entry& e = m_entries[static_cast<size_t>(slot)];
    if (!e.placed) return;
    e.placed = false;
    Bucket& b = m_buckets[static_cast<size_t>(e.layer)];
    if (!e.span.gridded) {
        EraseOne(b.large, slot);
        return;
    }
    for (int64_t x = e.span.x0; x <= e.span.x1; ++x)
        for (int64_t z = e.span.z0; z <= e.span.z1; ++z) {
            auto it = b.cells.find(CellKey(x, z));
            if (it == b.cells.end()) continue;
            EraseOne(it->second, slot);
            if (it->second.empty()) b.cells.erase(it);
        }
}

// Expects a slot that is in no layer. The index into members is noted so that Leave need not
// search, and in a dirty bucket the placing is left to the coming rebuild.
void PhysicsWorld::Join(int32_t slot, int layer) {
    Entry& e = m_entries[static_cast<size_t>(slot)];
    Bucket& b = m_buckets[static_cast<size_t>(layer)];
    e.layer = layer;
    e.member = static_cast<int32_t>(b.members.size());
    b.members.push_back(slot);
    m_liveLayers |= 1u << layer;
    if (!b.dirty) Place(slot);
    // A change still waiting goes with the entry to its new layer.
    if (e.queued) b.queue.push_back(slot);
}

void PhysicsWorld::Leave(int32_t slot) {
    Entry& e = m_entries[static_cast<size_t>(slot)];
    Bucket& b = m_buckets[static_cast<size_t>(e.layer)];
    Unplace(slot);
    e.placed = false;
    // The last member takes the freed place: when 7 leaves [4, 7, 9], the list becomes [4, 9] and
    // the entry of 9 now notes index 1. Resetting e.member comes last because the leaving slot may
    // itself be the last one.
    const int32_t last = b.members.back();
    b.members[static_cast<size_t>(e.member)] = last;
    m_entries[static_cast<size_t>(last)].member = e.member;
    b.members.pop_back();
    if (b.members.empty()) m_liveLayers &= ~(1u << e.layer);
    e.member = -1;
}

void PhysicsWorld::Add(Collider* c) {
    if (!c || c->m_worldSlot >= 0 || !c->GetGameObject()) return;
    Transform* owner = c->GetGameObject()->GetTransform();
    if (!owner) return;
    int32_t slot;
    // A reused slot may still be marked as queued from its former collider. Join then queues it in
    // the new layer, which costs one extra update.
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = static_cast<int32_t>(m_entries.size());
        m_entries.emplace_back();
        m_hot.emplace_back();
        m_shapes.emplace_back();
    }
    // Taken after the arrays may have grown, as growing moves the entries.
    Entry& e = m_entries[static_cast<size_t>(slot)];
    e.collider = Ref<Collider>(c);
    SetBox(slot, c->ComputeWorldBounds());
    KeepShape(slot);
    // The owner's placement is fresh from here on, so its next change is told.
    (void)owner->worldStamp();
    e.owner = owner;
    // The colliders of one transform form a list threaded through the entries, with its head in
    // the transform; the new slot goes in front.
    e.nextOfOwner = owner->m_physicsFirst;
    owner->m_physicsFirst = slot;
    c->m_worldSlot = slot;
    Join(slot, c->GetGameObject()->GetLayer());
    ++m_count;
}

void PhysicsWorld::Unlink(int32_t slot) {
    Entry& e = m_entries[static_cast<size_t>(slot)];
    if (!e.owner) return;
    // Holds the address of the link rather than of an entry, so head and middle are removed alike.
    // In 5, 3, 8, removing 3 points 5 at 8, and removing 5 points the owner at 3.
    int32_t* link = &e.owner->m_physicsFirst;
    while (*link >= 0 && *link != slot) link = &m_entries[static_cast<size_t>(*link)].nextOfOwner;
    if (*link == slot) *link = e.nextOfOwner;
    e.owner = nullptr;
    e.nextOfOwner = -1;
}

void PhysicsWorld::Remove(Collider* c) {
    if (!c || c->m_worldSlot < 0) return;
    const int32_t slot = c->m_worldSlot;
    Leave(slot);
    Unlink(slot);
    m_entries[static_cast<size_t>(slot)].collider = nullptr;
    m_free.push_back(slot);
    c->m_worldSlot = -1;
    --m_count;
}

// The box is stored twice, as centre and extents in the entry and as corners in m_hot, which the
// queries scan. Changing it through here keeps the two equal.
void PhysicsWorld::SetBox(int32_t slot, const Bounds& box) {
    m_entries[static_cast<size_t>(slot)].box = box;
    Hot& h = m_hot[static_cast<size_t>(slot)];
    h.min = box.min();
    h.max = box.max();
}

// Defers the work to the next query of the layer, so ten moves in between cost one new box. A slot
// that is in no layer keeps just the flag, and Join queues it later.
void PhysicsWorld::Queue(int32_t slot) {
    Entry& e = m_entries[static_cast<size_t>(slot)];
    if (e.queued) return;
    e.queued = true;
    if (e.member >= 0) m_buckets[static_cast<size_t>(e.layer)].queue.push_back(slot);
}

void PhysicsWorld::ShapeChanged(Collider* c) {
    if (c && c->m_worldSlot >= 0) Queue(c->m_worldSlot);
}

void PhysicsWorld::TransformMoved(Transform* t) {
    for (int32_t slot = t->m_physicsFirst; slot >= 0; slot = m_entries[static_cast<size_t>(slot)].nextOfOwner)
        Queue(slot);
}

// Cuts the whole list loose from a transform that is going away. The entries stay in the world
// without an owner, so a later Unlink returns at once, and they are queued to have their boxes
// computed again.
void PhysicsWorld::TransformGone(Transform* t) {
    int32_t slot = t->m_physicsFirst;
    t->m_physicsFirst = -1;
    while (slot >= 0) {
        Entry& e = m_entries[static_cast<size_t>(slot)];
        // Read before the link is cleared, or the walk would end at the first entry.
        const int32_t next = e.nextOfOwner;
        e.owner = nullptr;
        e.nextOfOwner = -1;
        Queue(slot);
        slot = next;
    }
}

// Costs one comparison while no layer has changed; otherwise all entries are checked against their
// objects. Queries call it before they read m_liveLayers, because Join can bring a layer to life.
void PhysicsWorld::SyncLayers() {
    if (LayerStamp() == m_layerStamp) return;
    m_layerStamp = LayerStamp();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (e.member < 0 || !e.collider) continue;
        const GameObject* go = e.collider->GetGameObject();
        if (!go || go->GetLayer() == e.layer) continue;
        const auto slot = static_cast<int32_t>(i);
        Leave(slot);
        Join(slot, go->GetLayer());
    }
}

// Keeps what AsCapsule reports, by slot. The collider must be alive, since a handle to a destroyed
// one yields null; callers see to that.
void PhysicsWorld::KeepShape(int32_t slot) {
    Shape& s = m_shapes[static_cast<size_t>(slot)];
    s.form = m_entries[static_cast<size_t>(slot)].collider->AsCapsule(s.a, s.b, s.r);
}

void PhysicsWorld::Update(int32_t slot) {
    Entry& e = m_entries[static_cast<size_t>(slot)];
    const Bounds box = e.collider->ComputeWorldBounds();
    // Even when the box stays: a turn may change the segment within it.
    KeepShape(slot);
    // Comes before the early return, so that a turn which leaves the box unchanged still leaves
    // the owner ready to tell its next change.
    if (e.owner) (void)e.owner->worldStamp();
    if (box.center.x == e.box.center.x && box.center.y == e.box.center.y && box.center.z == e.box.center.z &&
        box.extents.x == e.box.extents.x && box.extents.y == e.box.extents.y && box.extents.z == e.box.extents.z)
        return;
    SetBox(slot, box);
    Bucket& b = m_buckets[static_cast<size_t>(e.layer)];
    if (b.dirty || !e.placed) return;  // placed by the coming rebuild
    // Within the same cells the lists are still right and just the layer's box may need to grow.
    // With cells of 4, a move from x 1..2 to 2..3 stays in cell 0.
    if (SpanOf(box) == e.span) {
        Grow(b, box);
    } else {
        Unplace(slot);
        Place(slot);
    }
    // The layer's box only grows as things move; counting it again now and
    // then keeps it close, at a cost spread over many moves.
    if (++b.movesSinceRecount > b.members.size() + 16) RecountAll(b);
}

void PhysicsWorld::Flush(Bucket& b) {
    // By index: a shape that reports a change while its box is computed
    // joins the queue as it drains. An entry that went to another layer, or
    // was looked at already, waits or is done elsewhere.
    for (size_t i = 0; i < b.queue.size(); ++i) {
        const int32_t slot = b.queue[i];
        Entry& e = m_entries[static_cast<size_t>(slot)];
        if (!e.queued || e.member < 0 || &m_buckets[static_cast<size_t>(e.layer)] != &b) continue;
        // Cleared before the update, so that a change reported while it runs can queue the slot
        // again.
        e.queued = false;
        if (e.collider) Update(slot);
    }
    b.queue.clear();
}

void PhysicsWorld::Grow(Bucket& b, const Bounds& box) {
    // A box that is not finite would spoil the layer's bounds. Its collider is still found, since
    // SpanOf sends it to the large list, which rays test without these bounds.
    if (!FiniteBox(box)) return;
    const Vector3 lo = box.min(), hi = box.max();
    if (!b.hasAll) {
        b.allMin = lo;
        b.allMax = hi;
        b.hasAll = true;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        b.allMin[i] = std::min(b.allMin[i], lo[i]);
        b.allMax[i] = std::max(b.allMax[i], hi[i]);
    }
}

void PhysicsWorld::RecountAll(Bucket& b) {
    b.hasAll = false;
    b.movesSinceRecount = 0;
    for (int32_t slot : b.members) Grow(b, m_entries[static_cast<size_t>(slot)].box);
}

void PhysicsWorld::Refresh(Bucket& b) {
    // Runs even for a dirty bucket: it empties the queue and clears the flags, without which later
    // changes to those slots would not be queued.
    Flush(b);
    if (!b.dirty) return;
    for (int32_t slot : b.members) {
        Entry& e = m_entries[static_cast<size_t>(slot)];
        if (!e.collider) continue;
        SetBox(slot, e.collider->ComputeWorldBounds());
        KeepShape(slot);
        if (e.owner) (void)e.owner->worldStamp();
    }
    b.dirty = false;
    Rebuild(b);
}

// Rounds down rather than toward zero, so with cells of 4 the range -1 to 9 covers cells -1 to 2.
// The limits are checked as doubles before the cast, because converting an oversized value is
// undefined; NaN fails the check too. They also keep cell numbers within the 32 bits that CellKey
// packs.
bool PhysicsWorld::CellRange(const Bounds& box, int64_t& x0, int64_t& z0, int64_t& x1, int64_t& z1) const {
    const Vector3 mn = box.min(), mx = box.max();
    const double lo = std::numeric_limits<int32_t>::min() / 2, hi = std::numeric_limits<int32_t>::max() / 2;
    const double fx0 = std::floor(mn.x / m_cellSize), fz0 = std::floor(mn.z / m_cellSize);
    const double fx1 = std::floor(mx.x / m_cellSize), fz1 = std::floor(mx.z / m_cellSize);
    if (!(fx0 >= lo && fz0 >= lo && fx1 <= hi && fz1 <= hi)) return false;
    x0 = static_cast<int64_t>(fx0);
    z0 = static_cast<int64_t>(fz0);
    x1 = static_cast<int64_t>(fx1);
    z1 = static_cast<int64_t>(fz1);
    return true;
}

void PhysicsWorld::Rebuild(Bucket& b) {
    b.cells.clear();
    b.large.clear();
    b.hasAll = false;
    b.movesSinceRecount = 0;
    for (int32_t slot : b.members) Place(slot);
}

uint32_t PhysicsWorld::NextVisit() {
    // When the counter wraps, stamps from long ago could match a new query, so all are reset. Zero
    // is skipped and thus means not yet visited.
    if (++m_visit == 0) {
        for (auto& h : m_hot) h.visit = 0;
        m_visit = 1;
    }
    return m_visit;
}

// Tests one collider and, on a hit, shortens best so that later candidates must be at least as
// near. A hit at exactly the same distance replaces the earlier one.
void PhysicsWorld::TestRay(int32_t slot, const Ray& ray, float& best, RaycastHit* hit, bool& found) {
    Hot& h = m_hot[static_cast<size_t>(slot)];
    if (h.visit == m_visit) return;
    // Stamped before the outcome is known. The test covers the whole collider and not one cell's
    // share of it, so a miss need not be tried again from the next cell.
    h.visit = m_visit;
    Entry& e = m_entries[static_cast<size_t>(slot)];
    Collider* c = e.collider.get();
    if (!c || (c->GetIsTrigger() && !queriesHitTriggers)) return;
    float t0, t1;
    // The box is the cheap filter: it drops what lies behind the origin or starts beyond the
    // nearest hit so far.
    if (!shape_math::RayBox(ray.origin, ray.direction, h.min, h.max, t0, t1) || t1 < 0.0f || t0 > best) return;
    float t = 0;
    Vector3 n;
    if (!c->IntersectRay(ray, best, t, n) || t > best) return;
    best = t;
    found = true;
    if (hit) {
        hit->point = ray.GetPoint(t);
        hit->normal = n;
        hit->distance = t;
        hit->collider = e.collider;
        hit->gameObject = Ref<GameObject>(c->GetGameObject());
    }
}

// Tests the large colliders first, as a hit there shortens the walk, then steps through the grid
// cell by cell along the ray, starting where it enters the layer's box or at the origin if that is
// inside.
void PhysicsWorld::RaycastBucket(const Bucket& b, const Ray& ray, float& best, RaycastHit* hit, bool& found) {
    for (int32_t slot : b.large) TestRay(slot, ray, best, hit, found);
    if (b.cells.empty() || !b.hasAll) return;
    const Vector3 o = ray.origin, d = ray.direction;
    float t0, t1;
    if (!shape_math::RayBox(o, d, b.allMin, b.allMax, t0, t1)) return;
    t0 = std::max(t0, 0.0f);
    if (t0 > std::min(t1, best)) return;
    const float s = m_cellSize;
    const Vector3 p = o + d * t0;
    auto cx = static_cast<int64_t>(std::floor(p.x / s));
    auto cz = static_cast<int64_t>(std::floor(p.z / s));
    const int stepX = d.x > 0 ? 1 : (d.x < 0 ? -1 : 0);
    const int stepZ = d.z > 0 ? 1 : (d.z < 0 ? -1 : 0);
    const float inf = shape_math::kInf;
    // The distance along the ray at which it crosses the next cell border in x. With cells of 4,
    // starting at x = 5 with d.x = 0.5, the border is at 8, so 6 units away, and each further one
    // takes 8 more. With d.x = -0.5 the border is at 4, 2 units away.
    float tMaxX = stepX != 0 ? t0 + (static_cast<float>(cx + (stepX > 0 ? 1 : 0)) * s - p.x) / d.x : inf;
    float tMaxZ = stepZ != 0 ? t0 + (static_cast<float>(cz + (stepZ > 0 ? 1 : 0)) * s - p.z) / d.z : inf;
    const float tDeltaX = stepX != 0 ? s / std::fabs(d.x) : inf;
    const float tDeltaZ = stepZ != 0 ? s / std::fabs(d.z) : inf;
    // The walk never leaves the layer's box by more than a cell on each axis.
    const Vector3 size = b.allMax - b.allMin;
    // Caps the walk even if rounding spoils the other stop: a box of 10 by 6 with cells of 4
    // allows 3 + 2 + 4 = 9 cells.
    int64_t steps = static_cast<int64_t>(std::ceil(size.x / s) + std::ceil(size.z / s)) + 4;
    while (steps-- > 0) {
        auto it = b.cells.find(CellKey(cx, cz));
        if (it != b.cells.end()) {
            for (int32_t slot : it->second) TestRay(slot, ray, best, hit, found);
        }
        const float next = std::min(tMaxX, tMaxZ);
        // A hit may lie beyond the cell it was found from, so the walk goes on until the next cell
        // starts farther away than the best hit. A vertical ray crosses no border and stops after
        // its first cell.
        if (next > std::min(t1, best)) break;
        if (tMaxX < tMaxZ) {
            cx += stepX;
            tMaxX += tDeltaX;
        } else {
            cz += stepZ;
            tMaxZ += tDeltaZ;
        }
    }
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int32_t mask, RaycastHit* hit) {
    // Distances are measured in units of the direction, so one far shorter than unit length is
    // refused. The negated comparison rejects a NaN distance but lets infinity through.
    if (!shape_math::Finite(ray.origin) || !shape_math::Finite(ray.direction) || ray.direction.sqrMagnitude() < 0.5f ||
        !(maxDistance >= 0.0f))
        return false;
    SyncLayers();
    NextVisit();
    float best = maxDistance;
    bool found = false;
    // best carries over from layer to layer: after a hit at 5 in one, the next is searched no
    // farther than 5.
    ForEachLayer(static_cast<uint32_t>(mask) & m_liveLayers, [&](size_t layer) {
        Bucket& b = m_buckets[layer];
        Refresh(b);
        RaycastBucket(b, ray, best, hit, found);
    });
    return found;
}

void PhysicsWorld::Overlapping(const Bounds& box, int32_t mask, std::vector<Collider*>& out) {
    // Kept between calls to save allocations, so two threads must not be in here at once. The
    // pointers handed out hold no reference to their colliders.
    static std::vector<Overlap> found;
    Overlapping(box, mask, found);
    out.clear();
    for (const Overlap& o : found) out.push_back(o.collider);
}

// Reports colliders whose boxes touch the given one, edges included. Their exact shapes are not
// tested and triggers are not filtered out. Sorting by slot makes the order independent of how the
// cells were walked.
void PhysicsWorld::Overlapping(const Bounds& box, int32_t mask, std::vector<Overlap>& out) {
    out.clear();
    if (!FiniteBox(box)) return;
    SyncLayers();
    const uint32_t visit = NextVisit();
    const Vector3 lo = box.min(), hi = box.max();
    // The slots whose boxes touch, gathered without a branch per slot
    // (whether a neighbour's box touches is hard to foresee); only those
    // are looked up. Reused: queries do not nest.
    static std::vector<int32_t> touching;
    size_t count = 0;
    auto consider = [&](const std::vector<int32_t>& slots) {
        // Room for every candidate is needed, because each is written before it is judged and
        // count moves on just for those that touch. Of 4, 7 and 9 with 7 missing, 9 overwrites 7
        // and count ends at 2. The data pointer is taken after the resize, which may move the
        // array.
        if (touching.size() < count + slots.size()) touching.resize(count + slots.size());
        int32_t* to = touching.data();
        for (int32_t slot : slots) {
            Hot& h = m_hot[static_cast<size_t>(slot)];
            const bool fresh = h.visit != visit;
            h.visit = visit;
            to[count] = slot;
            count += fresh & (h.min.x <= hi.x) & (h.max.x >= lo.x) & (h.min.y <= hi.y) & (h.max.y >= lo.y) &
                     (h.min.z <= hi.z) & (h.max.z >= lo.z);
        }
    };
    ForEachLayer(static_cast<uint32_t>(mask) & m_liveLayers, [&](size_t layer) {
        Bucket& b = m_buckets[layer];
        Refresh(b);
        consider(b.large);
        int64_t x0, z0, x1, z1;
        // Scans the members directly when that means fewer steps than looking up cells: for 10
        // members, a query over 4 by 3 cells takes this path.
        if (!CellRange(box, x0, z0, x1, z1) || (x1 - x0 + 1) * (z1 - z0 + 1) > static_cast<int64_t>(b.members.size())) {
            consider(b.members);
            return;
        }
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t z = z0; z <= z1; ++z) {
                auto it = b.cells.find(CellKey(x, z));
                if (it != b.cells.end()) consider(it->second);
            }
    });
    for (size_t i = 0; i < count; ++i) {
        const int32_t slot = touching[i];
        const Hot& h = m_hot[static_cast<size_t>(slot)];
        // A collider destroyed but not yet removed yields null here and is left out.
        if (Collider* c = m_entries[static_cast<size_t>(slot)].collider.get()) out.push_back({c, h.min, h.max, slot});
    }
    // By slot; the lists are short, so an insertion sort.
    for (size_t i = 1; i < out.size(); ++i) {
        const Overlap o = out[i];
        size_t j = i;
        for (; j > 0 && out[j - 1].slot > o.slot; --j) out[j] = out[j - 1];
        out[j] = o;
    }
}

}  // namespace engine
