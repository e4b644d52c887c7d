/*
 * Ties a collider to the physics world: enabling lists it, disabling takes it out, and a shape
 * change is passed on while it lives.
 */
#include "engine/Collider.h"

#include "engine/ComponentFields.h"
#include "engine/PhysicsWorld.h"

namespace engine {

Collider::~Collider() {
    // A slot of zero or more means the world still lists this collider, so it must be taken out
    // before its memory goes.
    if (m_worldSlot >= 0) PhysicsWorld::Instance().Remove(this);
}

void Collider::DeclareFields(Fields<Collider>& f) { f.Field("isTrigger", &Collider::m_isTrigger); }

void Collider::OnEnable() { PhysicsWorld::Instance().Add(this); }
void Collider::OnDisable() { PhysicsWorld::Instance().Remove(this); }

void Collider::ShapeChanged() { PhysicsWorld::Instance().ShapeChanged(this); }

}  // namespace engine
