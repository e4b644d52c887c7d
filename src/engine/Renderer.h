#pragma once
// What every renderer shares: its materials and its sorting order. Shared
// materials are the assets themselves (a change reaches every renderer that
// uses them); GetMaterials hands out this renderer's own copies, made on
// first access, one per shared material, named "<name> (Instance)". Copies
// made are counted so a caller can tell a shared write from an instance one.

#include <cstdint>
#include <vector>

#include "engine/Assets.h"
#include "engine/SwitchableComponent.h"

namespace engine {

template <typename T>
class Fields;

class Renderer : public SwitchableComponent {
public:
    const std::vector<Ref<Material>>& GetSharedMaterials() const { return m_sharedMaterials; }
    // Replaces the shared materials; the own copies go with them.
    void SetSharedMaterials(std::vector<Ref<Material>> materials);
    // The first shared material, or none.
    Ref<Material> GetSharedMaterial() const;
    // Replaces the first shared material (adds one when there is none).
    void SetSharedMaterial(Ref<Material> material);

    // This renderer's own copies (made on first access).
    const std::vector<Ref<Material>>& GetMaterials();
    // The first own copy, or none without materials.
    Ref<Material> GetMaterial();
    // Whether the own copies have been made (reading them makes them).
    bool HasMaterialInstances() const;

    int GetSortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }

    // Material copies every renderer of the process has made.
    static uint64_t MaterialCopiesMade();

    static void DeclareFields(Fields<Renderer>& f);
    void CopyFrom(const Component& source) override;

protected:
    std::vector<Ref<Material>> m_sharedMaterials;

private:
    std::vector<Ref<Material>> m_materials;
    int m_sortingOrder = 0;
};

}  // namespace engine
