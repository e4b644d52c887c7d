/*
 * Keeps the uid registry of avatars and does its per-frame work. Create, move and remove requests
 * land in queues that onUpdate drains in the order removals, creations, moves, followed by the
 * rotating checks. A creation passes through LoadAvatar, the loader's callback, LoadFinish and
 * RegisterAvatar, with m_loading holding the record that entitles a load to register. Ordinary
 * avatars rotate through m_listAvatarUid and static ones through m_listStaticAvatarUid. The checks
 * need a live local player, so they do nothing until SetMyself has been called.
 */
#include "system/world/CAvatarManager.h"

#include <algorithm>
#include <cmath>

#include "engine/LayerNames.h"
#include "engine/Log.h"
#include "engine/SkinnedMeshRenderer.h"
#include "system/assets/CDefaultAssetManager.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderCache.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/util/Util.h"
#include "system/core/util/UtilVector.h"
#include "system/lua/CLuaManager.h"
#include "system/world/AvatarEffectServices.h"
#include "system/world/CAvatarElementUpdate.h"
#include "system/world/CSceneManager.h"
#include "system/world/CamCtrl.h"

std::shared_ptr<CAvatarManager> CAvatarManager::g_instance;

namespace {

// Layers the registry puts avatars on; the game's scenes may name them
// anywhere, and these slots are taken only when a name is still missing.
void EnsureWorldLayers() {
    constexpr std::pair<const char*, int> kLayers[] = {
        {CAvatarManager::kLayerAvatar, 24}, {CAvatarManager::kLayerHide, 25}, {CAvatarManager::kLayerWall, 26}};
    for (const auto& [name, slot] : kLayers) {
        // A name that already has a slot keeps it, and a slot that already has a name is not
        // overwritten. In the second case the layer stays missing, its lookup gives a negative
        // index, and SetLayerTree leaves objects alone.
        if (engine::LayerNames::NameToLayer(name) < 0 && engine::LayerNames::LayerToName(slot).empty())
            engine::LayerNames::SetLayerName(slot, name);
    }
}

// Puts the object and its descendants on the layer, by name; nothing for
// a name the layer table lacks.
void SetLayerTree(engine::GameObject* go, int layer) {
    if (!go || layer < 0) return;
    go->VisitHierarchy(true, [layer](engine::GameObject& o) {
        o.SetLayer(layer);
        return true;
    });
}

// Stored references can outlast the avatar they point to, so the code tests them here before
// touching the object. The null test has to come first, since the other two call through the
// pointer.
bool Alive(const CAvatar* a) { return a && !a->IsDestroyed() && a->GetGameObject(); }

}  // namespace

// Built on first use. The instance must be owned by a shared_ptr, because LoadAvatar takes
// weak_from_this for its callback and the Lua binding calls shared_from_this.
CAvatarManager* CAvatarManager::getInstance() {
    if (!g_instance) {
        g_instance = std::make_shared<CAvatarManager>();
        // Enough room that a busy frame does not grow the queues.
        g_instance->m_listMove.reserve(256);
        g_instance->m_freeListMove.reserve(256);
        g_instance->m_listCreate.reserve(64);
        g_instance->m_listRemove.reserve(64);
        g_instance->m_listAvatarUid.reserve(512);
    }
    return g_instance.get();
}

CAvatarManager::CAvatarManager() { EnsureWorldLayers(); }

// Only records which avatar is the local player and enables the camera. It does not register the
// avatar; RegisterAvatar does that when the load ends.
void CAvatarManager::SetMyself(CAvatar* avatar) {
    m_myselfAvatar = engine::Ref<CAvatar>(avatar);
    if (CamCtrl* cam = CamCtrl::getInstance()) cam->SetEnabled(true);
}

void CAvatarManager::AddMySummon(uint32_t uid, CAvatar* avatar) {
    // emplace keeps an existing entry, so a second avatar for the same uid is ignored until
    // RemoveMySummon drops the first.
    m_mySummon.emplace(uid, engine::Ref<CAvatar>(avatar));
}

void CAvatarManager::CreateMyself(std::shared_ptr<CAvatarData> data) {
    if (!data) return;
    // Opens the gate in onUpdate: records queued by CreateAvatar wait in m_listCreate until this
    // flag is set. The local player itself skips the queue and starts loading at once, ahead of
    // them.
    m_isCreateMySelf = true;
    data->isMyself = true;
    LoadAvatar(data);
}

void CAvatarManager::CreateAvatar(std::shared_ptr<CAvatarData> data) {
    if (data) m_listCreate.push_back(std::move(data));
}

void CAvatarManager::ClearStaticAvatar() {
    for (uint32_t uid : m_listStaticAvatarUid) {
        CAvatar* a = GetCAvatar(uid);
        if (!Alive(a)) continue;
        engine::Ref<CAvatar> keep(a);
        // Unregistered with it: a pooled object is never reachable by uid,
        // and a later removal cannot pool it a second time.
        m_dicAvatar.erase(uid);
        // The uid is also in the ordinary rotation if its avatar was registered before
        // CreateStaticAvatar listed it, so both lists must let go of it.
        if (auto it = std::find(m_listAvatarUid.begin(), m_listAvatarUid.end(), uid); it != m_listAvatarUid.end())
            m_listAvatarUid.erase(it);
        if (m_myselfAvatar == keep) m_myselfAvatar = nullptr;
        PoolObject(a->GetGameObject());
    }
    m_listStaticAvatarUid.clear();
}

void CAvatarManager::MoveAvatar(uint32_t uid, engine::Vector3 position, float dis) {
    std::shared_ptr<dataMove> rec;
    // Move records circulate between m_listMove and m_freeListMove, so a new one is allocated only
    // when no used one is free. setData below overwrites what the last move left in a recycled
    // record.
    if (m_freeListMove.empty()) {
        rec = std::make_shared<dataMove>();
    } else {
        rec = std::move(m_freeListMove.back());
        m_freeListMove.pop_back();
    }
    // A server x of 1250 becomes 12.5 here. The floor lookup below takes the scaled x and z, so
    // the division has to come first.
    const float x = position.x / 100.0f;
    const float z = position.z / 100.0f;
    const float y = CSceneManager::getFloorY(x, z);
    const engine::Vector3 cell = UtilVector::NormalizeGrid(engine::Vector3(x, y, z));
    rec->setData(uid, cell, dis);
    // Queued without checking the uid. onUpdate looks the avatar up when it applies the move, so
    // an avatar registered in between still receives it.
    m_listMove.push_back(std::move(rec));
}

void CAvatarManager::RemoveAvatar(uint32_t uid) {
    // A creation still waiting or loading for the uid is called off.
    std::erase_if(m_listCreate, [uid](const std::shared_ptr<CAvatarData>& d) { return d->uid == uid; });
    // The load itself keeps running. When it ends, LoadFinish finds no matching record and does
    // not register the object.
    m_loading.erase(uid);

    auto it = m_dicAvatar.find(uid);
    if (it == m_dicAvatar.end()) return;
    if (CAvatar* a = it->second.get(); Alive(a)) {
        if (a->moveMotion) a->moveMotion->reset();
        // The object is only queued; DrainRemovals resets and pools it. The uid is freed at once
        // below, so a new avatar can register under it before the old object has reached the pool.
        m_listRemove.emplace_back(a->GetGameObject());
    }
    m_dicAvatar.erase(it);
    if (auto u = std::find(m_listAvatarUid.begin(), m_listAvatarUid.end(), uid); u != m_listAvatarUid.end())
        m_listAvatarUid.erase(u);
}

void CAvatarManager::ClearMyself() {
    if (!m_myselfAvatar) return;
    // RemoveAvatar needs the uid, so it runs before the reference is dropped.
    RemoveAvatar(m_myselfAvatar->uid);
    m_myselfAvatar = nullptr;
}

void CAvatarManager::ClearAvatars() {
    if (!m_myselfAvatar) return;
    // The uids are copied first because RemoveAvatar erases from m_dicAvatar, which would
    // invalidate the iterator of a loop running over the map itself.
    std::vector<uint32_t> uids;
    for (const auto& [uid, a] : m_dicAvatar) {
        if (a != m_myselfAvatar) uids.push_back(uid);
    }
    for (uint32_t uid : uids) RemoveAvatar(uid);
    m_listAvatarUid.clear();
}

void CAvatarManager::ClearAllAvatarsImmediate() {
    std::vector<uint32_t> uids;
    for (const auto& [uid, a] : m_dicAvatar) uids.push_back(uid);
    for (uint32_t uid : uids) {
        RemoveAvatar(uid);
        // Draining inside the loop sends each object to the pool before this call returns, rather
        // than at the next onUpdate.
        DrainRemovals();
    }
    m_myselfAvatar = nullptr;
    m_listAvatarUid.clear();
}

// Passes a part on to the avatar's merger. A part for a uid that is not registered yet is dropped,
// not kept for later, so scripts should send parts after the load-finished call.
void CAvatarManager::SetElementData(const CAvatarElementData& data) {
    CAvatar* a = GetCAvatar(data.avatarID);
    if (!Alive(a) || !a->avatarElementUpdate) return;
    a->avatarElementUpdate->SetData(data);
}

engine::Ref<engine::GameObject> CAvatarManager::GetAvatarClone(uint32_t uid) const {
    CAvatar* a = GetCAvatar(uid);
    // An unknown uid or a dead avatar falls back to the local player. CAvatarModel relies on this
    // by passing 0 when it has no asset name. The copy is never registered, so disposing of it is
    // up to the caller.
    if (!Alive(a)) a = m_myselfAvatar.get();
    if (!Alive(a)) return nullptr;
    engine::Ref<engine::GameObject> copy = engine::GameObject::Instantiate(a->GetGameObject());
    if (!copy) return nullptr;
    copy->GetTransform()->SetPosition(engine::Vector3(0, 0, 0));
    copy->GetTransform()->SetRotation(engine::Quaternion::identity());
    return copy;
}

void CAvatarManager::ClearEffect(engine::GameObject* object) {
    if (!object) return;
    if (AvatarEffectServices* efx = AvatarEffectServices::Quiet()) efx->RecycleEffects(object, false);
}

void CAvatarManager::PoolObject(engine::GameObject* go) {
    if (!go) return;
    // The object's current name is passed as its cache name, so renaming an avatar object changes
    // the name it is pooled under.
    CLoader::CPoolManager::GetInstance()->CacheGameObject(go->GetName(), go);
}

void CAvatarManager::DrainRemovals() {
    // The count is fixed at the start and entries are reached by index, because cleaning up one
    // object may queue another. That would invalidate iterators. Only the first n entries are
    // erased at the end, and newer ones wait for the next drain.
    const size_t n = m_listRemove.size();
    for (size_t i = 0; i < n; ++i) {
        engine::GameObject* go = m_listRemove[i].get();
        // The object may have been destroyed while it waited in the queue.
        if (!go) continue;
        // Scale and effects are reset before pooling, so the next user of the object does not
        // inherit them.
        go->GetTransform()->SetLocalScale(engine::Vector3(1, 1, 1));
        ClearEffect(go);
        PoolObject(go);
    }
    m_listRemove.erase(m_listRemove.begin(), m_listRemove.begin() + static_cast<std::ptrdiff_t>(n));
}

void CAvatarManager::onUpdate() {
    ++updateCount;
    // Removals run before creations, so objects freed since the last tick are back in the pool
    // before this tick's loads start.
    DrainRemovals();

    if (m_isCreateMySelf) {
        const size_t n = m_listCreate.size();
        if (n > 0) {
            // Loads may queue more (a script creating from its callback):
            // those wait for the next tick.
            std::vector<std::shared_ptr<CAvatarData>> now(m_listCreate.begin(),
                                                          m_listCreate.begin() + static_cast<std::ptrdiff_t>(n));
            m_listCreate.erase(m_listCreate.begin(), m_listCreate.begin() + static_cast<std::ptrdiff_t>(n));
            for (const auto& d : now) LoadAvatar(d);
        }
    }

    const size_t moves = m_listMove.size();
    for (size_t i = 0; i < moves; ++i) {
        m_tmpMoveData = m_listMove[i];
        // The lookup happens now, not when the move was queued, so a move for an avatar removed
        // since then has no effect and its record is still recycled.
        m_tmpMoveAvatar = engine::Ref<CAvatar>(GetCAvatar(m_tmpMoveData->uid));
        if (Alive(m_tmpMoveAvatar.get()) && m_tmpMoveAvatar->moveMotion)
            m_tmpMoveAvatar->moveMotion->setMotionRun(m_tmpMoveData->pos, m_tmpMoveData->dis, false);
        m_freeListMove.push_back(std::move(m_listMove[i]));
    }
    m_listMove.erase(m_listMove.begin(), m_listMove.begin() + static_cast<std::ptrdiff_t>(moves));
    // Both members are cleared so that they do not hold on to the last record, which is now on the
    // free list, or to the last avatar between ticks.
    m_tmpMoveData = nullptr;
    m_tmpMoveAvatar = nullptr;

    CheckVisible();
    CheckStatic();
    CheckObstacle();
    CheckObstacle();
    CheckElement();
    CheckObstacle();
}

void CAvatarManager::LoadAvatar(const std::shared_ptr<CAvatarData>& data) {
    if (!data) return;
    if (data->assetPath.empty()) {
        engine::Log::Error("LoadAvatar error, because asset path is null ");
        return;
    }
    // The path that CheckAsset returns is written back into the record, so the load below and the
    // script's finish call both see the replaced path.
    if (auto defaults = CDefaultAssetManager::getInstance()) data->assetPath = defaults->CheckAsset(data->assetPath);
    // The newest record for a uid replaces an older one. If records A and B for uid 7 are both
    // loading, the entry is B: A fails the comparison in LoadFinish and only B can register. The
    // entry must be stored before LoadAsyn, or a callback that ran at once would find no record.
    m_loading[data->uid] = data;
    const auto cache = CLoaderCache::GetInstance();
    // A weak pointer lets the registry be released while loads are still running, since their
    // callbacks do not keep it alive.
    std::weak_ptr<CAvatarManager> self = weak_from_this();
    CLoaderManager::GetInstance()->LoadAsyn(
        data->assetPath,
        [self, data](const std::string& name, engine::Ref<engine::Object> obj, const script::Value&) {
            if (auto mgr = self.lock())
                mgr->LoadFinish(name, obj, data);
            else if (auto* go = dynamic_cast<engine::GameObject*>(obj.get()))
                PoolObject(go);  // the registry went with a restart
        },
        true, cache && cache->IsCacheAvatar(), script::Value::From(data), true);
}

void CAvatarManager::LoadFinish(const std::string&, const engine::Ref<engine::Object>& object,
                                const std::shared_ptr<CAvatarData>& data) {
    auto* go = dynamic_cast<engine::GameObject*>(object.get());
    auto pending = m_loading.find(data->uid);
    // The record pointer is compared, not just the uid, because a later creation may have taken
    // over the uid while this load ran.
    const bool wanted = pending != m_loading.end() && pending->second == data;
    // Erased before the object is checked, so a failed load does not stay in m_loading and inflate
    // LoadingCount.
    if (wanted) m_loading.erase(pending);
    if (!go) return;
    if (!wanted) {
        // Removed while it loaded: nothing is registered or reported.
        if (!data->isUI) PoolObject(go);
        return;
    }
    engine::Ref<CAvatar> avatar = go->GetComponent<CAvatar>();
    if (!avatar) avatar = go->AddComponent<CAvatar>();
    // A UI avatar gets its CAvatar component but no registration, floor position or script call.
    if (data->isUI) return;

    go->SetActive(true);
    // On failure RegisterAvatar has already pooled the object, so it must not be touched after
    // this.
    if (!RegisterAvatar(data->uid, data->avaType, avatar.get())) return;
    tmpPos = engine::Vector3(data->posX, CSceneManager::getFloorY(data->posX, data->posZ), data->posZ);
    go->GetTransform()->SetPosition(tmpPos);
    if (!data->isMyself) CLoader::CPoolManager::GetInstance()->AddUsingGoContainer(go);
    if (data->isInitCapsule) avatar->SetCapsuleController(AvatarCapsule::ControllerCapsule);
    avatar->SetLayer(avatar->mLayer);
    avatar->initPoint();
    // Scripts are told only once the avatar is registered, placed and on its layer, so they can
    // look it up by uid and use its position straight away.
    if (CLuaManager* lua = CLuaManager::getInstance())
        lua->callFunction(kLoadFinished, {script::Value(avatar), script::Value::From(data)});
    // The script may have destroyed the avatar during the call, so it is tested again before its
    // object is used.
    if (!Alive(avatar.get())) return;
    // Avatars in the ordinary rotation start hidden, and CheckVisible moves them to their own
    // layer when their turn comes and they are inside the window. Static avatars are outside that
    // list and keep the layer set above. An avatar the script has just removed is outside it too.
    if (std::find(m_listAvatarUid.begin(), m_listAvatarUid.end(), data->uid) != m_listAvatarUid.end())
        SetLayerTree(go, engine::LayerNames::NameToLayer(kLayerHide));
}

bool CAvatarManager::RegisterAvatar(uint32_t uid, int32_t type, CAvatar* avatar) {
    if (!avatar) return false;
    // The first avatar registered for a uid wins. The newcomer is stripped of effects and pooled,
    // and the existing entry stays untouched.
    if (m_dicAvatar.count(uid)) {
        ClearEffect(avatar->GetGameObject());
        PoolObject(avatar->GetGameObject());
        return false;
    }
    m_dicAvatar[uid] = engine::Ref<CAvatar>(avatar);
    avatar->setAvatarUid(uid);
    avatar->setAvatarType(type);
    // A static uid stays out of the ordinary rotation, so CheckStatic handles it instead of the
    // visibility, obstacle and element checks. For this to work, CreateStaticAvatar has to be
    // called before the load finishes.
    if (std::find(m_listStaticAvatarUid.begin(), m_listStaticAvatarUid.end(), uid) == m_listStaticAvatarUid.end())
        m_listAvatarUid.push_back(uid);
    return true;
}

void CAvatarManager::CheckVisible() {
    if (!Alive(m_myselfAvatar.get()) || m_listAvatarUid.empty()) return;
    // The list may have shrunk since the last call, so the cursor is checked before use. With 5
    // entries, a cursor of 5 goes back to 0.
    if (m_tickCheck < 0 || static_cast<size_t>(m_tickCheck) >= m_listAvatarUid.size()) m_tickCheck = 0;
    const uint32_t uid = m_listAvatarUid[static_cast<size_t>(m_tickCheck)];
    // Advanced before the tests below, so a dead entry cannot hold up the rotation.
    ++m_tickCheck;
    CAvatar* a = GetCAvatar(uid);
    if (!Alive(a)) return;
    // The follow camera lives on the main camera's object; without one
    // nothing follows.
    CamCtrl* cam = CamCtrl::getInstance();
    engine::Transform* t = a->GetTransform();
    if (!cam || !cam->isFollow) {
        if (t->GetLocalScale() != engine::Vector3(1, 1, 1)) t->SetLocalScale(engine::Vector3(1, 1, 1));
        return;
    }
    const engine::Vector3 me = m_myselfAvatar->GetTransform()->GetPosition();
    const engine::Vector3 p = t->GetPosition();
    // Positions are compared as whole cells, with world z stored in the vector's y. For x values
    // of 10.1 and 15.9 the cells are 10 and 15, so a window of 5 still counts the avatar as
    // visible although the real gap is 5.8. Each axis is tested alone, which makes the window a
    // square.
    m_tmpPos2A = engine::Vector2(std::floor(me.x), std::floor(me.z));
    m_tmpPos2B = engine::Vector2(std::floor(p.x), std::floor(p.z));
    const float window = static_cast<float>(cam->m_activeDisOfAvatar);
    a->mIsVisible =
        std::fabs(m_tmpPos2A.x - m_tmpPos2B.x) <= window && std::fabs(m_tmpPos2A.y - m_tmpPos2B.y) <= window;
    SetLayerTree(a->GetGameObject(), engine::LayerNames::NameToLayer(a->mIsVisible ? a->mLayer : kLayerHide));
}

// Rotates like CheckVisible, with its own cursor and window, but switches the animator off for a
// distant static avatar and leaves its layer alone.
void CAvatarManager::CheckStatic() {
    if (!Alive(m_myselfAvatar.get()) || m_listStaticAvatarUid.empty()) return;
    if (m_tickCheckStatic < 0 || static_cast<size_t>(m_tickCheckStatic) >= m_listStaticAvatarUid.size())
        m_tickCheckStatic = 0;
    const uint32_t uid = m_listStaticAvatarUid[static_cast<size_t>(m_tickCheckStatic)];
    ++m_tickCheckStatic;
    CAvatar* a = GetCAvatar(uid);
    CamCtrl* cam = CamCtrl::getInstance();
    if (!Alive(a) || !cam || !cam->isFollow) return;
    const engine::Vector3 me = m_myselfAvatar->GetTransform()->GetPosition();
    const engine::Vector3 p = a->GetTransform()->GetPosition();
    m_tmpPos2AStatic = engine::Vector2(std::floor(me.x), std::floor(me.z));
    m_tmpPos2BStatic = engine::Vector2(std::floor(p.x), std::floor(p.z));
    const float window = static_cast<float>(cam->m_activeDisOfStaticAvatar);
    const bool inside = std::fabs(m_tmpPos2AStatic.x - m_tmpPos2BStatic.x) <= window &&
                        std::fabs(m_tmpPos2AStatic.y - m_tmpPos2BStatic.y) <= window;
    engine::Animator* animator = a->animationMotion->m_Animation.get();
    if (animator && animator->GetEnabled() != inside) animator->SetEnabled(inside);
}

CAvatar* CAvatarManager::NextOfMyType(int32_t& cursor, uint32_t skip) {
    if (!Alive(m_myselfAvatar.get()) || m_listAvatarUid.empty()) return nullptr;
    // The cursor wraps only here, not during the walk. With 4 entries and a cursor of 2, if
    // neither remaining entry matches, the call returns null with the cursor at 4, and the next
    // call starts again at 0.
    if (cursor < 0 || static_cast<size_t>(cursor) >= m_listAvatarUid.size()) cursor = 0;
    const int32_t myType = m_myselfAvatar->uType;
    while (static_cast<size_t>(cursor) < m_listAvatarUid.size()) {
        const uint32_t uid = m_listAvatarUid[static_cast<size_t>(cursor)];
        ++cursor;
        // A skip value of 0 means that no uid is skipped.
        if (uid == skip && skip != 0) continue;
        auto it = m_dicAvatar.find(uid);
        if (it == m_dicAvatar.end()) continue;
        CAvatar* a = it->second.get();
        if (a && a->uType != myType) continue;
        return a;
    }
    return nullptr;
}

void CAvatarManager::CheckObstacle() {
    CAvatar* a = NextOfMyType(m_tickCheckPlayer, 0);
    // Hidden avatars are left alone, since changing their layer would undo CheckVisible. Those
    // whose own layer is already the wall layer need no switch.
    if (!a || a->uid == 0 || !Alive(a) || !a->mIsVisible || a->mLayer == kLayerWall) return;
    engine::Transform* t = a->GetTransform();
    if (CamCtrl* cam = CamCtrl::getInstance(); !cam || !cam->isFollow) {
        if (t->GetLocalScale() != engine::Vector3(1, 1, 1)) t->SetLocalScale(engine::Vector3(1, 1, 1));
        return;
    }
    // Cells by truncation toward zero, kept in floats: a far-off server
    // position must not overflow an integer.
    const engine::Vector3 p = t->GetPosition();
    // Truncation puts -0.5 and 0.5 in the same cell 0, whereas the floor used in CheckVisible
    // would give -1 and 0.
    const float cx = std::trunc(p.x), cz = std::trunc(p.z);
    bool onBag = false;
    // Looks through the whole registry for an avatar of type kDropBagType in the same cell. Static
    // avatars count too, since they are in the map.
    for (const auto& [uid, other] : m_dicAvatar) {
        if (!Alive(other.get()) || other->uType != kDropBagType) continue;
        const engine::Vector3 q = other->GetTransform()->GetPosition();
        if (std::trunc(q.x) == cx && std::trunc(q.z) == cz) {
            onBag = true;
            break;
        }
    }
    // While such an avatar shares the cell, this one is put on the wall layer. Once they part, a
    // later turn puts it back on its own layer.
    const int layer = engine::LayerNames::NameToLayer(onBag ? std::string(kLayerWall) : a->mLayer);
    // The hierarchy is walked only when the root's layer differs, so an avatar that has not
    // changed costs nothing here.
    if (layer >= 0 && a->GetGameObject()->GetLayer() != layer) SetLayerTree(a->GetGameObject(), layer);
}

void CAvatarManager::CheckElement() {
    // The local player's own uid is passed as the one to skip, so this check never merges the
    // player's parts.
    const uint32_t me = Alive(m_myselfAvatar.get()) ? m_myselfAvatar->uid : 0;
    CAvatar* a = NextOfMyType(m_tickCheckElement, me);
    if (!a || a->uid == 0 || !Alive(a) || !a->mIsVisible || !a->avatarElementUpdate) return;
    engine::Ref<engine::SkinnedMeshRenderer> smr = a->GetComponent<engine::SkinnedMeshRenderer>();
    // An avatar without a renderer on its root has nothing to merge into.
    if (!smr || smr->GetSharedMesh()) return;
    a->avatarElementUpdate->MergePart();
}
