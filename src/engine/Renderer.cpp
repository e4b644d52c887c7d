/*
 * Keeps a renderer's shared materials and, beside them, a list of its own clones that is filled on
 * demand. GetMaterials makes the clones, and the methods here that replace shared materials empty
 * the list, so the next read clones afresh. The process-wide copy counter uses relaxed atomics, as
 * no other data depends on its order.
 */
#include "engine/Renderer.h"

#include <atomic>

#include "engine/ComponentFields.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_copies{0};
}

void Renderer::DeclareFields(Fields<Renderer>& f) {
    // Naming the setter lets a write through this field drop the own copies too.
    f.Field("sharedMaterials", &Renderer::m_sharedMaterials, &Renderer::SetSharedMaterials)
        .Field("sortingOrder", &Renderer::m_sortingOrder);
}

void Renderer::SetSharedMaterials(std::vector<Ref<Material>> materials) {
    m_sharedMaterials = std::move(materials);
    m_materials.clear();
}

Ref<Material> Renderer::GetSharedMaterial() const {
    return m_sharedMaterials.empty() ? nullptr : m_sharedMaterials.front();
}

void Renderer::SetSharedMaterial(Ref<Material> material) {
    if (m_sharedMaterials.empty())
        m_sharedMaterials.push_back(std::move(material));
    else
        m_sharedMaterials.front() = std::move(material);
    m_materials.clear();
}

const std::vector<Ref<Material>>& Renderer::GetMaterials() {
    // Equal sizes mean the copies are already made; with no shared materials both lists are empty
    // and nothing is cloned.
    if (m_materials.size() == m_sharedMaterials.size()) return m_materials;
    m_materials.clear();
    m_materials.reserve(m_sharedMaterials.size());
    for (const Ref<Material>& shared : m_sharedMaterials) {
        if (!shared) {
            // A null keeps its slot, so indexes match the shared list and the size test above
            // holds next time.
            m_materials.push_back(nullptr);
            continue;
        }
        Ref<Material> own = shared->Clone().As<Material>();
        own->SetName(shared->GetName() + " (Instance)");
        g_copies.fetch_add(1, std::memory_order_relaxed);
        m_materials.push_back(std::move(own));
    }
    return m_materials;
}

Ref<Material> Renderer::GetMaterial() {
    const auto& own = GetMaterials();
    return own.empty() ? nullptr : own.front();
}

// Without shared materials there is nothing to copy, which counts as made.
bool Renderer::HasMaterialInstances() const { return !m_materials.empty() || m_sharedMaterials.empty(); }

uint64_t Renderer::MaterialCopiesMade() { return g_copies.load(std::memory_order_relaxed); }

void Renderer::CopyFrom(const Component& source) {
    SwitchableComponent::CopyFrom(source);
    // Copies share the materials until they ask for their own.
    m_materials.clear();
}

}  // namespace engine
