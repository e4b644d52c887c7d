/*
 * Builds an avatar's combined skinned mesh from separately loaded parts. SetAvatar must come
 * first, since it records the bones and the renderer that merging needs. SetData then takes a part
 * from the cache, from the pool's kept objects or from an asynchronous load, puts it in its slot
 * and merges all slots again. Loads that finish during a scene change wait in m_pending until
 * Update finds the scene ready.
 */
#include "system/world/CAvatarElementUpdate.h"

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "system/assets/CDefaultAssetManager.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/world/CAvaPartData.h"
#include "system/world/CSceneManager.h"

namespace {

bool SceneLoading() {
    CSceneManager* scenes = CSceneManager::g_instance.get();
    // Without a scene manager nothing counts as loading, so parts are applied at once.
    return scenes && scenes->IsLoading();
}

}  // namespace

void CAvatarElementUpdate::DeclareFields(engine::Fields<CAvatarElementUpdate>& f) {
    f.Field("uid", &CAvatarElementUpdate::uid);
}

std::string CAvatarElementUpdate::PartAssetName(const std::string& folder, const std::string& asset) {
    return "part_" + folder + "_" + asset;
}

// Takes a snapshot of the hierarchy: transforms added later are not found as bones until this runs
// again. Slots and cached parts survive the call, and nothing is merged here. With null it just
// clears the old state.
void CAvatarElementUpdate::SetAvatar(engine::GameObject* object) {
    m_avatar = engine::Ref<engine::GameObject>(object);
    m_combines.clear();
    m_bones.clear();
    m_materials.clear();
    m_transforms.clear();
    m_smr = nullptr;
    if (!object) return;
    object->VisitHierarchy(true, [this](engine::GameObject& go) {
        m_transforms.emplace_back(go.GetTransform());
        return true;
    });
    // The renderer has to sit on the root object itself; without one MergePart returns early.
    m_smr = object->GetComponent<engine::SkinnedMeshRenderer>();
}

void CAvatarElementUpdate::SetData(const CAvatarElementData& data) {
    CAvatarElementData checked = data;
    // The defaults manager may hand back a different part than the one asked for, so everything
    // after this uses the checked copy.
    if (auto defaults = CDefaultAssetManager::getInstance()) checked = defaults->CheckAssetElement(checked);
    ApplyPart(checked.part, checked.partAssetName, checked.partFolderName);
}

CAvatarElementUpdate::Entry CAvatarElementUpdate::BuildEntry(const std::string& key, const engine::Mesh* mesh,
                                                             std::vector<std::string> bones,
                                                             engine::Ref<engine::Material> material) {
    auto e = std::make_shared<PartEntry>();
    e->key = key;
    if (mesh) {
        // The cast is needed because a combine entry holds a non-const reference. Each sub-mesh
        // gets its own entry: a mesh with two gives {m, 0} and {m, 1}.
        engine::Ref<engine::Mesh> m(const_cast<engine::Mesh*>(mesh));
        for (int i = 0; i < mesh->GetSubMeshCount(); ++i) e->combines.push_back({m, i});
    }
    e->bones = std::move(bones);
    e->material = std::move(material);
    return e;
}

// A known slot is replaced in place, which keeps its position in the merge order; a new one goes
// to the end.
void CAvatarElementUpdate::SetSlot(const std::string& slot, Entry entry) {
    for (auto& [name, current] : m_partDatas) {
        if (name == slot) {
            current = std::move(entry);
            return;
        }
    }
    m_partDatas.emplace_back(slot, std::move(entry));
}

void CAvatarElementUpdate::ApplyPart(const std::string& slot, const std::string& assetName,
                                     const std::string& folderName) {
    const std::string key = PartAssetName(folderName, assetName);
    auto cached = m_cacheAssetData.find(key);
    if (cached == m_cacheAssetData.end()) {
        engine::Ref<engine::Object> kept = CLoader::CPoolManager::GetInstance()->GetDontDestroyObj(key);
        std::shared_ptr<CAvaPartData> part = CAvaPartData::From(kept.get());
        if (!part) {
            // The component may be destroyed before the load ends, so the callback holds a
            // reference it can test instead of a raw this.
            engine::Ref<CAvatarElementUpdate> self(this);
            CLoaderManager::GetInstance()->LoadAsyn(
                key,
                [self, slot, key](const std::string&, engine::Ref<engine::Object> obj, const script::Value&) {
                    if (self) self->OnPartLoaded(slot, key, obj);
                },
                false, true, script::Value::Array({script::Value(slot), script::Value(key)}), true);
            return;
        }
        cached = m_cacheAssetData.emplace(key, BuildEntry(key, part->mesh.get(), part->content, part->material)).first;
    }
    SetSlot(slot, cached->second);
    MergePart();
}

void CAvatarElementUpdate::OnPartLoaded(const std::string& slot, const std::string& key,
                                        const engine::Ref<engine::Object>& object) {
    if (SceneLoading()) {
        // Kept until the scene is in: the scripts asked for it once.
        m_pending.push_back({slot, key, object});
        return;
    }
    std::shared_ptr<CAvaPartData> part = CAvaPartData::From(object.get());
    if (!part) {
        engine::Log::Error(key + " is not CAvaPartData " + CLoader::ObjectTypeName(object.get()));
        return;
    }
    // The shader is bound before the merge hands the material to the renderer.
    part->InitShader();
    Entry entry = BuildEntry(key, part->mesh.get(), part->content, part->material);
    m_cacheAssetData[key] = entry;
    SetSlot(slot, std::move(entry));
    MergePart();
}

void CAvatarElementUpdate::Update() {
    if (m_pending.empty() || SceneLoading()) return;
    // The list is emptied before the loop because OnPartLoaded appends to m_pending again if a
    // scene load has started meanwhile, which would disturb a loop running over it.
    std::vector<Pending> ready = std::move(m_pending);
    m_pending.clear();
    for (const Pending& p : ready) OnPartLoaded(p.slot, p.key, p.object);
}

engine::Ref<engine::Material> CAvatarElementUpdate::GetMaterial(const std::string& part,
                                                                const std::string& shaderName) {
    if (!m_smr) return nullptr;
    const auto& shared = m_smr->GetSharedMaterials();
    for (size_t i = 0; i < shared.size(); ++i) {
        const engine::Material* m = shared[i].get();
        if (!m || m->GetName().find(part) == std::string::npos) continue;
        if (!shaderName.empty() && !(m->GetShader() && m->GetShader()->GetName() == shaderName)) continue;
        // The shared list is searched first so that the renderer's own materials are requested
        // just for a match; both lists use the same index.
        return m_smr->GetMaterials()[i];
    }
    return nullptr;
}

// Rebuilds the bone, material and combine lists from all slots, so a replaced part leaves nothing
// behind. Without a renderer it does nothing, and a waiting callback stays set.
void CAvatarElementUpdate::MergePart() {
    if (IsDestroyed() || !m_smr) return;
    m_combines.clear();
    m_bones.clear();
    m_materials.clear();
    engine::Ref<engine::Transform> root(m_avatar ? m_avatar->GetTransform() : nullptr);
    // The lists grow in the same slot order. Bones are appended without removing duplicates,
    // because a part's bone indices count positions: with parts of 20 and 15 bones, the second
    // part owns entries 20 to 34, even where both name the same bone.
    for (const auto& [slot, entry] : m_partDatas) {
        if (!entry) continue;
        m_combines.insert(m_combines.end(), entry->combines.begin(), entry->combines.end());
        for (const std::string& bone : entry->bones) {
            engine::Ref<engine::Transform> found;
            // The first transform with the name wins, in the order SetAvatar visited them.
            for (const auto& t : m_transforms) {
                if (t && t->GetGameObject()->GetName() == bone) {
                    found = t;
                    break;
                }
            }
            // The warning set is keyed by part and bone, so repeated merges do not log the same
            // gap again.
            if (!found) {
                // The mesh's bone indices count this bone: the root stands in.
                if (m_warnedBones.emplace(entry->key, bone).second)
                    engine::Log::Warning("CAvatarElementUpdate: the part " + entry->key + " is skinned to the bone " +
                                         bone + ", which the avatar does not have; the root stands in for it");
                found = root;
            }
            m_bones.push_back(found);
        }
        m_materials.push_back(entry->material);
    }
    engine::Ref<engine::Mesh> mesh = m_smr->GetSharedMesh();
    // The mesh is created on the first merge if the renderer has none, and later merges write into
    // the same one.
    if (!mesh) {
        mesh = engine::MakeRef<engine::Mesh>(m_avatar ? m_avatar->GetName() : std::string("avatar"));
        m_smr->SetSharedMesh(mesh);
    }
    m_smr->SetBones(m_bones);
    m_smr->SetSharedMaterials(m_materials);
    engine::MeshCombine::CombineMeshes(*mesh, m_combines);
    if (callback) {
        // The callback is cleared before it is called: it fires for one merge, and a new callback
        // set from inside it is not lost.
        EVENT_ELEMENT cb = std::exchange(callback, EVENT_ELEMENT());
        cb(script::Value(uid));
    }
}
