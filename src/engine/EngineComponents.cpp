// Registration of the engine's own scene components; their fields are
// declared beside each class.

#include "engine/AudioSource.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/CapsuleCollider.h"
#include "engine/CharacterController.h"
#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "engine/HeightFieldCollider.h"
#include "engine/Light.h"
#include "engine/MeshCollider.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/MotionBlur.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/TextMesh.h"
#include "engine/Transform.h"

namespace engine {

// Each call ties a class to the text name that GameObject::AddComponent looks up through
// ComponentRegistry::Find, so this must run before these components are added by name; until then
// AddComponent logs an unknown type and returns null. The name is a literal apart from the class:
// renaming a class leaves lookups working, while changing the string breaks callers that pass the
// old one.
void RegisterEngineComponents() {
    // Transform gets a name like the others, but AddComponent compares the found type with
    // Transform and refuses it, because the GameObject constructor has already attached one.
    ComponentRegistry::Register<Transform>("Transform");
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<TextMesh>("TextMesh");
    ComponentRegistry::Register<MeshFilter>("MeshFilter");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
    ComponentRegistry::Register<HeightFieldCollider>("HeightFieldCollider");
    ComponentRegistry::Register<MeshCollider>("MeshCollider");
    ComponentRegistry::Register<CharacterController>("CharacterController");
    ComponentRegistry::Register<AudioSource>("AudioSource");
    ComponentRegistry::Register<MotionBlur>("MotionBlur");
    ComponentRegistry::Register<Animator>("Animator");
    ComponentRegistry::Register<Animation>("Animation");
    ComponentRegistry::Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
    ComponentRegistry::Register<ParticleSystemRenderer>("ParticleSystemRenderer");
}

}  // namespace engine
