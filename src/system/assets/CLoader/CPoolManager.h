#pragma once
// Everything kept after a bundle load or after an instance goes out of use,
// by name: the keep-alive pool (stays until a script cleans it), the
// temporary pool (may be dropped at any time) and the idle-object pool
// (instances waiting to be handed out again, oldest first). Idle objects are
// parked under the persistent object "CacheGoContainer"; objects handed out
// again go under "UsingGoContainer", which a scene load takes with it.
// No reference counts, no size limits; main thread only.

#include <deque>
#include <string>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace CLoader {

class CPoolManager {
public:
    enum class PoolType { None = 0, Temp = 1, DontDestory = 2 };
    using ObjectPool = std::unordered_map<std::string, engine::Ref<engine::Object>>;
    using IdlePool = std::unordered_map<std::string, std::deque<engine::Ref<engine::GameObject>>>;

    static CPoolManager* GetInstance();

    void CacheGameObject(const std::string& key, engine::GameObject* go);
    // The oldest idle instance of the key (still inactive), or none.
    engine::Ref<engine::GameObject> GetGameObject(const std::string& key);

    void CacheDontDestroyObj(const std::string& key, engine::Object* obj);
    void CacheTempObj(const std::string& key, engine::Object* obj);
    engine::Ref<engine::Object> GetDontDestroyObj(const std::string& key) const;
    engine::Ref<engine::Object> GetTempObj(const std::string& key) const;
    ObjectPool& GetDontDestroyPool() { return mDontDestroyPool; }
    ObjectPool& GetTempObjPool() { return mTempObjPool; }
    const IdlePool& GetGameObjectPool() const { return mGameObjectPool; }

    // The temporary pool's live object first, then the keep-alive pool's.
    engine::Ref<engine::Object> FindObject(const std::string& key) const;
    engine::Ref<engine::Object> FindObject(const std::string& key, PoolType& which) const;

    void AddCacheGoContainer(engine::GameObject* go);
    void AddUsingGoContainer(engine::GameObject* go);

    // Empty key: every scene object (or a component's object) of the
    // keep-alive pool is destroyed, other kinds only forgotten; else that key.
    void CleanDontDestroyObj(const std::string& key);
    void CleanTempObjectPool() { mTempObjPool.clear(); }
    void CleanGameObjectPool();

    engine::Transform* PoolTransform();
    engine::Transform* UsingTransform() const { return mUsingGoTrans.get(); }

    // A fresh instance at the next GetInstance (tests; the client never
    // clears it).
    static void ResetForTests();

private:
    CPoolManager() = default;
    void Store(ObjectPool& pool, const char* what, const std::string& key, engine::Object* obj);
    static void DestroyHolder(engine::Object* obj);

    static CPoolManager* mInstance;
    engine::Ref<engine::GameObject> mPoolGo;
    engine::Ref<engine::Transform> mPoolTrans;
    engine::Ref<engine::Transform> mUsingGoTrans;
    ObjectPool mDontDestroyPool;
    ObjectPool mTempObjPool;
    IdlePool mGameObjectPool;
};

// A short type name for log lines ("GameObject", "Texture", a component's
// registered name).
std::string ObjectTypeName(const engine::Object* obj);

}  // namespace CLoader
