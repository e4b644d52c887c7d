#pragma once
// Puts a player avatar's look together from parts: loads the parts the
// scripts ask for by slot, keeps one part per slot, and merges every slot
// into the one skinned-mesh renderer of the avatar's root object (one
// combined mesh, one bone list, one material per part).
//
// Slots merge in the order they were first filled; a part's bone names
// are looked up among the avatar's transforms, and a name the skeleton
// lacks takes the root's place (with one warning), so the bone list keeps
// the mesh's bone order. A part that arrives while a scene loads is kept
// and applied once the scene is in.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/MeshCombine.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/SwitchableComponent.h"
#include "system/assets/CAvatarElementData.h"
#include "system/core/callbacks/CallbackTypes.h"

class CAvatarElementUpdate : public engine::SwitchableComponent {
public:
    static constexpr int T_cbi = 0;
    static constexpr int T_bone = 1;
    static constexpr int T_mat = 2;

    // One part as merged: a combine entry per sub-mesh, the bone names,
    // the material.
    struct PartEntry {
        std::string key;
        std::vector<engine::CombineInstance> combines;
        std::vector<std::string> bones;
        engine::Ref<engine::Material> material;
    };
    using Entry = std::shared_ptr<const PartEntry>;

    uint32_t uid = 0;
    // The current part of each slot, in the order the slots were first filled.
    std::vector<std::pair<std::string, Entry>> m_partDatas;
    EVENT_ELEMENT callback;
    std::map<std::string, Entry> m_cacheAssetData;
    engine::Ref<engine::GameObject> m_avatar;
    engine::Ref<engine::SkinnedMeshRenderer> m_smr;
    std::vector<engine::CombineInstance> m_combines;
    std::vector<engine::Ref<engine::Transform>> m_bones;
    std::vector<engine::Ref<engine::Material>> m_materials;
    std::vector<engine::Ref<engine::Transform>> m_transforms;

    // "part_{folder}_{asset}": the part's asset (and bundle) name.
    static std::string PartAssetName(const std::string& folder, const std::string& asset);

    void SetAvatar(engine::GameObject* object);
    void SetData(const CAvatarElementData& data);
    // The renderer's own material of the first shared material whose name
    // holds `part` (and whose shader has the name, when one is given).
    engine::Ref<engine::Material> GetMaterial(const std::string& part, const std::string& shaderName);
    void MergePart();

    // Parts waiting for a scene load to end.
    size_t PendingCount() const { return m_pending.size(); }

    static void DeclareFields(engine::Fields<CAvatarElementUpdate>& f);

protected:
    void Update() override;

private:
    struct Pending {
        std::string slot, key;
        engine::Ref<engine::Object> object;
    };
    void ApplyPart(const std::string& slot, const std::string& assetName, const std::string& folderName);
    void OnPartLoaded(const std::string& slot, const std::string& key, const engine::Ref<engine::Object>& object);
    void SetSlot(const std::string& slot, Entry entry);
    static Entry BuildEntry(const std::string& key, const engine::Mesh* mesh, std::vector<std::string> bones,
                            engine::Ref<engine::Material> material);

    std::vector<Pending> m_pending;
    std::set<std::pair<std::string, std::string>> m_warnedBones;
};
