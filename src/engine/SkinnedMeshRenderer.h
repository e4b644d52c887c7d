#pragma once
// Draws a skinned mesh: the shared mesh, the bones its weights index (in
// the mesh's bind-pose order) and one material per sub-mesh. Headless: it
// only holds what a renderer would be told, so tests can read it back.
//
// Shared materials are the assets themselves; GetMaterials hands out this
// renderer's own copies (made on first use, one per shared material), so a
// tint set through them touches no other renderer.

#include <vector>

#include "engine/Assets.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"

namespace engine {

template <typename T>
class Fields;

class SkinnedMeshRenderer : public SwitchableComponent {
public:
    const Ref<Mesh>& GetSharedMesh() const { return m_sharedMesh; }
    void SetSharedMesh(Ref<Mesh> mesh) { m_sharedMesh = std::move(mesh); }

    const std::vector<Ref<Transform>>& GetBones() const { return m_bones; }
    void SetBones(std::vector<Ref<Transform>> bones) { m_bones = std::move(bones); }

    const std::vector<Ref<Material>>& GetSharedMaterials() const { return m_sharedMaterials; }
    // Replaces the shared materials; the own copies go with them.
    void SetSharedMaterials(std::vector<Ref<Material>> materials);
    // The first shared material, or none.
    Ref<Material> GetSharedMaterial() const;

    // This renderer's own copies, one per shared material, named
    // "<name> (Instance)".
    const std::vector<Ref<Material>>& GetMaterials();
    // Whether the own copies have been made (reading them makes them).
    bool HasMaterialInstances() const { return !m_materials.empty() || m_sharedMaterials.empty(); }

    static void DeclareFields(Fields<SkinnedMeshRenderer>& f);
    void CopyFrom(const Component& source) override;

private:
    Ref<Mesh> m_sharedMesh;
    std::vector<Ref<Transform>> m_bones;
    std::vector<Ref<Material>> m_sharedMaterials;
    std::vector<Ref<Material>> m_materials;
};

}  // namespace engine
