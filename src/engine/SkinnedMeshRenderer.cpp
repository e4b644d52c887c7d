/*
 * Registers the shared mesh and the bones under their field names, next to the fields declared for
 * Renderer.
 */
#include "engine/SkinnedMeshRenderer.h"

#include "engine/ComponentFields.h"

namespace engine {

void SkinnedMeshRenderer::DeclareFields(Fields<SkinnedMeshRenderer>& f) {
    f.Field("sharedMesh", &SkinnedMeshRenderer::m_sharedMesh)
        .Field("bones", &SkinnedMeshRenderer::m_bones)
        .OwnTree()
        .Base<Renderer>();
}

}  // namespace engine
