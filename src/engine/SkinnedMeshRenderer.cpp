#include "engine/SkinnedMeshRenderer.h"

#include "engine/ComponentFields.h"

namespace engine {

void SkinnedMeshRenderer::DeclareFields(Fields<SkinnedMeshRenderer>& f) {
    f.Field("sharedMesh", &SkinnedMeshRenderer::m_sharedMesh)
        .Field("bones", &SkinnedMeshRenderer::m_bones)
        .OwnTree()
        .Field("sharedMaterials", &SkinnedMeshRenderer::m_sharedMaterials, &SkinnedMeshRenderer::SetSharedMaterials);
}

void SkinnedMeshRenderer::SetSharedMaterials(std::vector<Ref<Material>> materials) {
    m_sharedMaterials = std::move(materials);
    m_materials.clear();
}

Ref<Material> SkinnedMeshRenderer::GetSharedMaterial() const {
    return m_sharedMaterials.empty() ? nullptr : m_sharedMaterials.front();
}

const std::vector<Ref<Material>>& SkinnedMeshRenderer::GetMaterials() {
    if (m_materials.size() == m_sharedMaterials.size()) return m_materials;
    m_materials.clear();
    m_materials.reserve(m_sharedMaterials.size());
    for (const Ref<Material>& shared : m_sharedMaterials) {
        if (!shared) {
            m_materials.push_back(nullptr);
            continue;
        }
        Ref<Material> own = shared->Clone().As<Material>();
        own->SetName(shared->GetName() + " (Instance)");
        m_materials.push_back(std::move(own));
    }
    return m_materials;
}

void SkinnedMeshRenderer::CopyFrom(const Component& source) {
    SwitchableComponent::CopyFrom(source);
    // Copies share the materials until they ask for their own.
    m_materials.clear();
}

}  // namespace engine
