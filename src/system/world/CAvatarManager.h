#pragma once
// The registry of every avatar in the world, by 32-bit uid: creates them
// from script records through the loader, places them on the floor, tells
// the scripts when each is ready, applies server moves, and returns removed
// avatars to the object pool. Each frame it drains its queues (only what
// was queued when each step began) and runs a few rotating checks that
// touch one avatar each: visibility around the local player, static
// animators, obstacles, and parts still to merge. Main thread only.
//
// A removal cancels a creation still queued or loading for the uid, so a
// load that ends later registers nothing; static avatars that go back to
// the pool are unregistered, so the registry never hands out a pooled one.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "system/assets/CAvatarElementData.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarData.h"
#include "system/world/dataMove.h"

class CAvatarManager : public std::enable_shared_from_this<CAvatarManager> {
public:
    static constexpr int32_t kDropBagType = 8;
    static constexpr const char* kLoadFinished = "ava_base.LoadAvatarFinished";
    static constexpr const char* kLayerAvatar = "Avatar";
    static constexpr const char* kLayerHide = "AvatarHide";
    static constexpr const char* kLayerWall = "Wall";

    static std::shared_ptr<CAvatarManager> g_instance;
    // Never none.
    static CAvatarManager* getInstance();

    CAvatarManager();

    std::map<uint32_t, engine::Ref<CAvatar>> m_dicAvatar;
    std::vector<std::shared_ptr<dataMove>> m_listMove;
    std::vector<std::shared_ptr<dataMove>> m_freeListMove;
    std::vector<std::shared_ptr<CAvatarData>> m_listCreate;
    std::vector<engine::Ref<engine::GameObject>> m_listRemove;
    std::vector<uint32_t> m_listAvatarUid;
    std::vector<uint32_t> m_listStaticAvatarUid;
    bool m_isCreateMySelf = false;
    engine::Ref<CAvatar> m_myselfAvatar;
    engine::Ref<CAvatar> m_mypetAvatar;
    std::map<uint32_t, engine::Ref<CAvatar>> m_mySummon;
    std::shared_ptr<dataMove> m_tmpMoveData;
    engine::Ref<CAvatar> m_tmpMoveAvatar;
    engine::Vector3 tmpPos;
    int32_t m_tickCheck = 0;
    int32_t m_tickCheckStatic = 0;
    int32_t m_tickCheckPlayer = 0;
    int32_t m_tickCheckElement = 0;
    engine::Vector2 m_tmpPos2A, m_tmpPos2B;
    engine::Vector2 m_tmpPos2AStatic, m_tmpPos2BStatic;

    void SetMyself(CAvatar* avatar);
    CAvatar* GetMyself() const { return m_myselfAvatar.get(); }
    void SetMyPet(CAvatar* avatar) { m_mypetAvatar = engine::Ref<CAvatar>(avatar); }
    CAvatar* GetMyPet() const { return m_mypetAvatar.get(); }
    void AddMySummon(uint32_t uid, CAvatar* avatar);
    void RemoveMySummon(uint32_t uid) { m_mySummon.erase(uid); }
    const std::map<uint32_t, engine::Ref<CAvatar>>& GetMySummons() const { return m_mySummon; }
    bool IsHaveCAvatar(uint32_t uid) const { return m_dicAvatar.count(uid) != 0; }
    // The registered avatar of `uid`; none when missing or destroyed.
    CAvatar* GetCAvatar(uint32_t uid) const {
        auto it = m_dicAvatar.find(uid);
        return it == m_dicAvatar.end() ? nullptr : it->second.get();
    }

    void CreateMyself(std::shared_ptr<CAvatarData> data);
    void CreateAvatar(std::shared_ptr<CAvatarData> data);
    void CreateStaticAvatar(uint32_t uid) { m_listStaticAvatarUid.push_back(uid); }
    void ClearStaticAvatar();
    // A server position (world units times 100); Y is ignored.
    void MoveAvatar(uint32_t uid, engine::Vector3 position, float dis);
    void RemoveAvatar(uint32_t uid);
    void ClearMyself();
    void ClearAvatars();
    void ClearAllAvatarsImmediate();
    void SetElementData(const CAvatarElementData& data);
    engine::Ref<engine::GameObject> GetAvatarClone(uint32_t uid) const;

    // The per-frame tick.
    void onUpdate();

    void LoadAvatar(const std::shared_ptr<CAvatarData>& data);
    void LoadFinish(const std::string& assetName, const engine::Ref<engine::Object>& object,
                    const std::shared_ptr<CAvatarData>& data);
    // False when the uid was registered already (the object went back to the pool).
    bool RegisterAvatar(uint32_t uid, int32_t type, CAvatar* avatar);
    static void ClearEffect(engine::GameObject* object);

    // Creations started and not yet finished, by uid.
    size_t LoadingCount() const { return m_loading.size(); }
    // Ticks run so far (the start-up's frame order is checked by it).
    int updateCount = 0;

private:
    void DrainRemovals();
    void CheckVisible();
    void CheckStatic();
    void CheckObstacle();
    void CheckElement();
    // Walks the rotation list from the cursor to the next avatar of the
    // local player's type (skipping `skip`); none when the walk ends first.
    CAvatar* NextOfMyType(int32_t& cursor, uint32_t skip);
    static void PoolObject(engine::GameObject* go);

    // The record each started load belongs to: a removal drops it, and a
    // load whose record is no longer here registers nothing.
    std::map<uint32_t, std::shared_ptr<CAvatarData>> m_loading;
};
