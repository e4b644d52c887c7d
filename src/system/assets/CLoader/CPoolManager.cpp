/*
 * Keeps reusable objects in three keyed stores: first-in first-out lists of inactive game objects,
 * plus a temporary and a don't-destroy map with one object per key. A cached game object is parked
 * under a container that survives scene loads, and taking it out moves it under a second
 * container. Both maps fill through one shared routine that settles key clashes, and a lookup
 * tries the temporary map first.
 */
#include "system/assets/CLoader/CPoolManager.h"

#include "engine/Asset.h"
#include "engine/Component.h"
#include "engine/Log.h"

namespace CLoader {

namespace {
const char* const kCacheContainer = "CacheGoContainer";
const char* const kUsingContainer = "UsingGoContainer";
}  // namespace

CPoolManager* CPoolManager::mInstance = nullptr;

// Names an object for the key-clash message in Store; a component without a type name falls back
// to "Component".
std::string ObjectTypeName(const engine::Object* obj) {
    if (!obj) return "null";
    if (dynamic_cast<const engine::GameObject*>(obj)) return "GameObject";
    if (auto* a = dynamic_cast<const engine::Asset*>(obj)) return engine::AssetKindName(a->GetKind());
    if (auto* c = dynamic_cast<const engine::Component*>(obj)) {
        return c->GetTypeName().empty() ? std::string("Component") : c->GetTypeName();
    }
    return "Object";
}

CPoolManager* CPoolManager::GetInstance() {
    if (!mInstance) {
        mInstance = new CPoolManager();
        mInstance->PoolTransform();
    }
    return mInstance;
}

void CPoolManager::ResetForTests() {
    delete mInstance;
    mInstance = nullptr;
}

engine::Transform* CPoolManager::PoolTransform() {
    // Found or made once; made again only when something destroyed it (an
    // engine reset between tests), since it survives every scene load.
    if (mPoolGo && mPoolTrans) return mPoolTrans.get();
    // Searching by name first reuses a container that already exists, for example after
    // ResetForTests dropped the manager, instead of adding a second one.
    mPoolGo = engine::GameObject::Find(kCacheContainer);
    if (!mPoolGo) mPoolGo = engine::GameObject::Create(kCacheContainer);
    engine::GameObject::DontDestroyOnLoad(mPoolGo);
    mPoolTrans = mPoolGo->GetTransform();
    return mPoolTrans.get();
}

void CPoolManager::CacheGameObject(const std::string& key, engine::GameObject* go) {
    if (!go) return;
    go->SetActive(false);
    go->GetTransform()->SetParent(PoolTransform(), false);
    mGameObjectPool[key].emplace_back(go);
}

// Hands out the oldest entry: with A then B cached under one key, the first call gives A. The
// object comes back still inactive, so the caller must activate it. An emptied list stays in the
// map until the next request for its key erases it.
engine::Ref<engine::GameObject> CPoolManager::GetGameObject(const std::string& key) {
    if (key.empty()) return nullptr;
    auto it = mGameObjectPool.find(key);
    if (it == mGameObjectPool.end()) return nullptr;
    if (it->second.empty()) {
        mGameObjectPool.erase(it);
        return nullptr;
    }
    engine::Ref<engine::GameObject> go = std::move(it->second.front());
    it->second.pop_front();
    // A destroyed one still leaves the list; the caller's test finds it missing.
    if (go) AddUsingGoContainer(go.get());
    return go;
}

// The newest object wins a key. If "x" holds game object A and B arrives, the clash is logged with
// A's type, A is destroyed and B takes its place. Storing the same object again changes nothing.
void CPoolManager::Store(ObjectPool& pool, const char* what, const std::string& key, engine::Object* obj) {
    auto it = pool.find(key);
    if (it == pool.end()) {
        pool.emplace(key, engine::Ref<engine::Object>(obj));
        return;
    }
    if (it->second.raw() == obj) return;
    engine::Object* old = it->second.raw();
    engine::Log::Error(std::string(what) + key + " = " + ObjectTypeName(old));
    // Loaded assets are never destroyed here: another caller may hold them.
    if (it->second && !old->IsAsset()) DestroyHolder(old);
    it->second = engine::Ref<engine::Object>(obj);
}

void CPoolManager::CacheDontDestroyObj(const std::string& key, engine::Object* obj) {
    Store(mDontDestroyPool, "Cache Dont Destroy Object Error : key is exist ", key, obj);
}

void CPoolManager::CacheTempObj(const std::string& key, engine::Object* obj) {
    Store(mTempObjPool, "Cache Temp Object Error : key is exist ", key, obj);
}

engine::Ref<engine::Object> CPoolManager::GetDontDestroyObj(const std::string& key) const {
    auto it = mDontDestroyPool.find(key);
    return it == mDontDestroyPool.end() ? nullptr : it->second;
}

engine::Ref<engine::Object> CPoolManager::GetTempObj(const std::string& key) const {
    auto it = mTempObjPool.find(key);
    return it == mTempObjPool.end() ? nullptr : it->second;
}

engine::Ref<engine::Object> CPoolManager::FindObject(const std::string& key) const {
    PoolType which;
    return FindObject(key, which);
}

// A key present in both maps answers from the temporary one; a destroyed temporary entry tests as
// missing, so the search goes on. The out parameter is set on every path.
engine::Ref<engine::Object> CPoolManager::FindObject(const std::string& key, PoolType& which) const {
    if (auto t = GetTempObj(key)) {
        which = PoolType::Temp;
        return t;
    }
    if (auto d = GetDontDestroyObj(key)) {
        which = PoolType::DontDestory;
        return d;
    }
    which = PoolType::None;
    return nullptr;
}

// Only reparents: unlike CacheGameObject it neither deactivates nor lists the object, so
// GetGameObject will not find it.
void CPoolManager::AddCacheGoContainer(engine::GameObject* go) {
    if (go) go->GetTransform()->SetParent(PoolTransform(), false);
}

void CPoolManager::AddUsingGoContainer(engine::GameObject* go) {
    if (!go) return;
    // Not marked to survive scene loads here, so it is made again whenever the old one is gone.
    if (!mUsingGoTrans) mUsingGoTrans = engine::GameObject::Create(kUsingContainer)->GetTransform();
    go->GetTransform()->SetParent(mUsingGoTrans.get(), false);
}

// A component takes its whole game object with it; assets match neither branch and are left alone.
void CPoolManager::DestroyHolder(engine::Object* obj) {
    if (!obj || obj->IsDestroyed()) return;
    if (auto* go = dynamic_cast<engine::GameObject*>(obj)) {
        engine::GameObject::DestroyImmediate(go, true);
    } else if (auto* c = dynamic_cast<engine::Component*>(obj)) {
        if (c->GetGameObject()) engine::GameObject::DestroyImmediate(c->GetGameObject(), true);
    }
}

// An empty key clears the whole map. Assets merely lose this pool's reference.
void CPoolManager::CleanDontDestroyObj(const std::string& key) {
    if (key.empty()) {
        for (auto& [k, v] : mDontDestroyPool) DestroyHolder(v.get());
        mDontDestroyPool.clear();
        return;
    }
    auto it = mDontDestroyPool.find(key);
    if (it == mDontDestroyPool.end()) return;
    DestroyHolder(it->second.get());
    mDontDestroyPool.erase(it);
}

// Affects parked objects only, since those handed out have already left the lists.
void CPoolManager::CleanGameObjectPool() {
    for (auto& [k, list] : mGameObjectPool) {
        for (auto& go : list) {
            if (go) engine::GameObject::DestroyImmediate(go);
        }
        list.clear();
    }
    mGameObjectPool.clear();
}

}  // namespace CLoader
