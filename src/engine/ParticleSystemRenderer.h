#pragma once
// Draws the particles of the ParticleSystem beside it: its material (the
// renderer's materials), and a second material for trails.

#include "engine/Renderer.h"

namespace engine {

template <typename T>
class Fields;

class ParticleSystemRenderer : public Renderer {
public:
    const Ref<Material>& GetTrailMaterial() const { return m_trailMaterial; }
    void SetTrailMaterial(Ref<Material> m) { m_trailMaterial = std::move(m); }

    static void DeclareFields(Fields<ParticleSystemRenderer>& f);

private:
    Ref<Material> m_trailMaterial;
};

}  // namespace engine
