/*
 * Declares the trail material as a field named "trailMaterial", after the fields of Renderer.
 */
#include "engine/ParticleSystemRenderer.h"

#include "engine/ComponentFields.h"

namespace engine {

void ParticleSystemRenderer::DeclareFields(Fields<ParticleSystemRenderer>& f) {
    f.Base<Renderer>().Field("trailMaterial", &ParticleSystemRenderer::m_trailMaterial);
}

}  // namespace engine
