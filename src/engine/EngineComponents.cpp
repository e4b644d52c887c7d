// Registration of the engine's own scene components; their fields are
// declared beside each class.

#include "engine/Camera.h"
#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "engine/Light.h"
#include "engine/MeshRenderer.h"
#include "engine/TextMesh.h"
#include "engine/Transform.h"

namespace engine {

void RegisterEngineComponents() {
    ComponentRegistry::Register<Transform>("Transform");
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<TextMesh>("TextMesh");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
}

}  // namespace engine
