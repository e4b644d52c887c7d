#pragma once
// Draws the mesh of its object with a shared material. The mesh is the text
// mesh on the same object, else its MeshFilter's; bounds are that mesh's
// box in world space (a point at the object's position without one).

#include "engine/Assets.h"
#include "engine/Bounds.h"
#include "engine/SwitchableComponent.h"

namespace engine {

class MeshRenderer : public SwitchableComponent {
public:
    const Ref<Material>& GetSharedMaterial() const { return m_sharedMaterial; }
    void SetSharedMaterial(Ref<Material> m) { m_sharedMaterial = std::move(m); }
    Bounds GetBounds() const;

    void CopyFrom(const Component& source) override;

private:
    Ref<Material> m_sharedMaterial;
};

}  // namespace engine
