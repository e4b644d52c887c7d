/*
 * Forwards the static physics calls to the one PhysicsWorld, turning away layers outside 0 to 31
 * and directions without length. Which layers collide is kept as one 32-bit mask per layer, a set
 * bit meaning that the two collide.
 */
#include "engine/Physics.h"

#include "engine/PhysicsWorld.h"

namespace engine {

bool Physics::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int32_t layerMask) {
    return PhysicsWorld::Instance().Raycast(ray, maxDistance, layerMask, hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int32_t layerMask) {
    // Shorter than a millionth of a unit (squared, 1e-12) counts as no direction at all.
    if (direction.sqrMagnitude() < 1e-12f) return false;
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask);
}

bool Physics::GetQueriesHitTriggers() { return PhysicsWorld::Instance().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { PhysicsWorld::Instance().queriesHitTriggers = hit; }

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return;
    auto& m = PhysicsWorld::Instance().collisionMasks;
    const uint32_t b1 = 1u << layer1, b2 = 1u << layer2;
    // Both rows change together so that the table reads the same from either side: ignoring 8 and
    // 9 clears bit 9 of row 8 and bit 8 of row 9.
    if (ignore) {
        m[static_cast<size_t>(layer1)] &= ~b2;
        m[static_cast<size_t>(layer2)] &= ~b1;
    } else {
        m[static_cast<size_t>(layer1)] |= b2;
        m[static_cast<size_t>(layer2)] |= b1;
    }
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return !(PhysicsWorld::Instance().collisionMasks[static_cast<size_t>(layer1)] & (1u << layer2));
}

int32_t Physics::GetLayerCollisionMask(int layer) {
    if (layer < 0 || layer > 31) return 0;
    // A layer that collides with all 32 reads as -1, the same value as AllLayers.
    return static_cast<int32_t>(PhysicsWorld::Instance().collisionMasks[static_cast<size_t>(layer)]);
}

void Physics::SetGridCellSize(float size) { PhysicsWorld::Instance().SetCellSize(size); }
float Physics::GetGridCellSize() { return PhysicsWorld::Instance().GetCellSize(); }
int Physics::GetColliderCount() { return static_cast<int>(PhysicsWorld::Instance().GetColliderCount()); }

}  // namespace engine
