/*
 * Moves each effect controller between three lists: in use, waiting for its delay, and free under
 * its object's name. getEffect takes a free controller or loads one and links it as in use;
 * createAndPlay then counts it and starts it or queues it; Update starts the queued ones; Recycle
 * files it for the next getEffect. The lists share state with the controller itself (m_useIndex,
 * m_waiting, m_inFree), so whoever drops an entry must reset the matching flag too. Entries can
 * outlive their effect, which is why the code tells raw(), still set for a destroyed one, from
 * get().
 */
#include "system/effects/CEfxManager.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "system/assets/CDefaultAssetManager.h"
#include "system/assets/CLoader/AssetName.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/log/DB.h"
#include "system/core/scene/ManagerHost.h"
#include "system/core/util/Util.h"
#include "system/effects/CEffectMove.h"
#include "system/effects/EffectLayers.h"
#include "system/effects/Efx_SoundPlayer.h"

// Scripts can replace this through the Lua binding, so getInstance checks that it still has a game
// object before treating it as present.
engine::Ref<CEfxManager> CEfxManager::g_instance;

CEfxManager::~CEfxManager() = default;

// EffectLayers::Ensure runs only when the call ends with a manager that was not there before, so
// repeated calls cost no more than the lookup.
CEfxManager* CEfxManager::getInstance() {
    const bool had = g_instance && g_instance->GetGameObject();
    CEfxManager* m = ManagerOnMainCamera(g_instance);
    if (m && !had) EffectLayers::Ensure();
    return m;
}

// An index of 0 or more means already linked, so linking twice adds no second entry. The index is
// the slot in useList and lets UnlinkUse find the entry without a search.
void CEfxManager::LinkUse(FXController* fx) {
    if (fx->m_useIndex >= 0) return;
    fx->m_useIndex = static_cast<int32_t>(useList.size());
    useList.emplace_back(fx);
    ++m_useCount;
}

// The slot must still hold this very controller; a stale index is ignored rather than clearing
// someone else's entry.
void CEfxManager::UnlinkUse(FXController* fx) {
    const int32_t i = fx->m_useIndex;
    if (i < 0 || size_t(i) >= useList.size() || useList[size_t(i)].raw() != fx) return;
    fx->m_useIndex = -1;
    useList[size_t(i)].reset();
    ++m_useHoles;
    --m_useCount;
    // Compaction waits until holes are both numerous and more than half the list: 17 holes among
    // 33 slots trigger it (34 > 33), 17 among 34 do not.
    if (m_useHoles > 16 && m_useHoles * 2 > useList.size()) CompactUse();
}

// Slides the remaining entries forward in place, keeping hand-out order, and rewrites each
// m_useIndex to its new slot. Holes were already taken off m_useCount by UnlinkUse, so only
// destroyed entries lower it here.
void CEfxManager::CompactUse() {
    size_t w = 0;
    for (size_t r = 0; r < useList.size(); ++r) {
        FXController* fx = useList[r].raw();
        if (!fx) continue;
        if (fx->IsDestroyed()) {
            // Gone without telling us: forget it here.
            fx->m_useIndex = -1;
            --m_useCount;
            continue;
        }
        fx->m_useIndex = static_cast<int32_t>(w);
        // The test avoids moving a reference onto itself while no gap has been met yet.
        if (w != r) useList[w] = std::move(useList[r]);
        ++w;
    }
    useList.resize(w);
    m_useHoles = 0;
}

// Leaves out holes and destroyed effects, so the result can be shorter than both useList and
// m_useCount.
std::vector<FXController*> CEfxManager::UseList() const {
    std::vector<FXController*> out;
    for (const auto& r : useList) {
        if (FXController* fx = r.get()) out.push_back(fx);
    }
    return out;
}

// Counts entries from the list's head on, including effects destroyed while free, which TakeFree
// drops only when it reaches them.
int32_t CEfxManager::FreeCount(const std::string& name) const {
    auto it = unUseList.find(name);
    return it == unUseList.end() ? 0 : static_cast<int32_t>(it->second.size());
}

// The flag is tested first so that effects that are not waiting skip the linear search.
void CEfxManager::RemoveWaiting(FXController* fx) {
    if (!fx->m_waiting) return;
    fx->m_waiting = false;
    auto it = std::find_if(lstOrder.begin(), lstOrder.end(), [fx](const auto& r) { return r.raw() == fx; });
    if (it != lstOrder.end()) lstOrder.erase(it);
}

// Takes the oldest free effect by advancing head instead of erasing at the front. Entries whose
// effect or game object is gone are consumed on the way, and null means that no usable one was
// left.
FXController* CEfxManager::TakeFree(const std::string& name) {
    auto it = unUseList.find(name);
    if (it == unUseList.end()) return nullptr;
    FreeList& list = it->second;
    FXController* found = nullptr;
    while (list.head < list.items.size() && !found) {
        engine::Ref<FXController>& slot = list.items[list.head++];
        FXController* fx = slot.get();
        if (slot.raw()) slot.raw()->m_inFree = false;
        slot.reset();
        if (fx && fx->GetGameObject()) found = fx;
    }
    // An emptied list starts over at once. Otherwise the used front is cut off only when it is
    // over 32 slots and more than half the list: head 33 of 65 items cuts, 33 of 66 waits.
    if (list.head == list.items.size()) {
        list.items.clear();
        list.head = 0;
    } else if (list.head > 32 && list.head * 2 > list.items.size()) {
        list.items.erase(list.items.begin(), list.items.begin() + static_cast<std::ptrdiff_t>(list.head));
        list.head = 0;
    }
    return found;
}

// The cap is only tested here; createAndPlay raises the count and tests again. With MaxCount 10
// and 9 shown, two unforced calls both succeed, the first to play makes it 10 and the second is
// refused there. A refusal at the cap returns null with m_lastMissing still false, which lets
// callers tell it from a missing template.
FXController* CEfxManager::getEffect(const std::string& requested, engine::Transform* parent, bool force,
                                     bool asynTexture) {
    m_lastMissing = false;
    if (!force && curShowCount >= MaxCount) return nullptr;
    const std::string name = CDefaultAssetManager::getInstance()->CheckAsset(requested);
    if (!CLoader::AssetName::Check(name, "CEfxManager getEffect")) {
        m_lastMissing = true;
        return nullptr;
    }
    // asynTexture matters only for a controller added below; a pooled one, or one already on the
    // template, keeps its own setting.
    FXController* fx = TakeFree(name);
    if (!fx) {
        auto loader = CLoaderManager::GetInstance();
        engine::Ref<engine::GameObject> go = loader->LoadSync<engine::GameObject>(name, true, false, false);
        if (!go) {
            // The name failed to load, so the default asset for it gets one try before the effect
            // is reported missing.
            const std::string substitute = CDefaultAssetManager::getInstance()->ReplaceToDefault(name);
            if (!substitute.empty() && CLoader::AssetName::IsSafe(substitute))
                go = loader->LoadSync<engine::GameObject>(substitute, true, false, false);
            if (!go) {
                engine::Log::Error("CEfxManager efx no find: " + substitute);
                m_lastMissing = true;
                return nullptr;
            }
        }
        engine::Ref<FXController> c = go->GetComponent<FXController>();
        if (!c) {
            c = go->AddComponent<FXController>();
            c->isAsynTexture = asynTexture;
            c->init();
        }
        fx = c.get();
        if (!fx) return nullptr;
    }
    if (engine::GameObject* go = fx->GetGameObject()) {
        if (!parent)
            CLoader::CPoolManager::GetInstance()->AddUsingGoContainer(go);
        else
            go->GetTransform()->SetParent(parent);
    }
    // Handed out is a new use: its next recycle counts.
    fx->isRecycle = false;
    // From here the effect is found by getEfxByKey and getEfxByNameAndPos, even before it is
    // played.
    LinkUse(fx);
    return fx;
}

// Layer, scale and duration are set before play() so that it starts with them. A duration of 0 or
// less leaves the controller's own value.
void CEfxManager::StartEffect(FXController* fx, EfxOrder& order) {
    Util::ChangeLayer(fx->GetGameObject(), order.layer);
    fx->isSkill = order.isSkill;
    fx->scaleParticlesEffect(order.particlesScale);
    if (order.duration > 0) fx->duration = order.duration;
    fx->play();
}

// Needs a CEffectMove on the effect's object and a moveParam in the order; without either the
// effect just plays in place. A path other than line or curve stores the data but starts no
// movement.
void CEfxManager::StartFlight(FXController* fx, EfxOrder& order, bool needEndPoint) {
    engine::GameObject* go = fx->GetGameObject();
    if (!go || !order.moveParam) return;
    engine::Ref<CEffectMove> move = go->GetComponent<CEffectMove>();
    if (!move) return;
    move->moveData = order.moveParam;
    const EffectMoveData& d = *order.moveParam;
    // createAndPlay asks for this check, so an end position of zero means no flight on an
    // immediate start; delayed starts from Update skip it.
    if (needEndPoint && d.endPos == engine::Vector3()) return;
    if (d.path == EffectMoveData::PATH_LINE)
        move->PlayLine();
    else if (d.path == EffectMoveData::PATH_CURVE)
        move->PlayCurve();
}

// Unforced effects take their place under the cap before the delay is looked at, so a waiting
// effect already counts as shown. Forced ones are neither tested nor counted.
void CEfxManager::createAndPlay(FXController* effect) {
    if (!effect) return;
    std::shared_ptr<EfxOrder> order = effect->efxOrder();
    if (!order->isForce) {
        if (curShowCount >= MaxCount) {
            // Refused: the next user gets a fresh order, not this one's.
            order->reset();
            Recycle(effect, true);
            return;
        }
        ++curShowCount;
        order->isSkill = true;
        effect->MarkCounted();
    }
    // Zero stands for "not set" in both scales and becomes 1.
    if (order->scale == engine::Vector3()) order->scale = {1, 1, 1};
    if (order->particlesScale == 0) order->particlesScale = 1;
    if (order->delay != 0) {
        // An effect that is already waiting keeps its single queue entry and the time it has
        // gathered. A negative delay queues as well and starts on the next tick.
        if (!effect->m_waiting) {
            effect->m_waiting = true;
            order->buf_delay = 0;
            lstOrder.emplace_back(effect);
        }
        return;
    }
    if (!effect->GetGameObject()) return;
    StartEffect(effect, *order);
    StartFlight(effect, *order, true);
}

// Adds the frame time to each waiting order and starts those that are due: with a delay of 0.1 and
// frames of 0.04 the sums run 0.04, 0.08, 0.12, so the third tick starts it. The length is read
// once up front, so orders queued by a start are first ticked next frame.
void CEfxManager::Update() {
    size_t n = lstOrder.size();
    if (n == 0) return;
    const float dt = engine::Time::GetDeltaTime();
    for (size_t i = 0; i < n;) {
        // A copy of the reference, since the list entry is erased before the effect is started.
        engine::Ref<FXController> entry = lstOrder[i];
        FXController* fx = entry.get();
        if (!fx || !fx->GetGameObject()) {
            // Destroyed while waiting: it never starts (its count went with it).
            if (entry.raw()) {
                entry.raw()->m_waiting = false;
                entry.raw()->ReleaseCount();
            }
            lstOrder.erase(lstOrder.begin() + static_cast<std::ptrdiff_t>(i));
            --n;
            continue;
        }
        EfxOrder& order = *fx->efxOrder();
        order.buf_delay += dt;
        if (!(order.delay <= order.buf_delay)) {
            ++i;
            continue;
        }
        // Flag and entry go before the start, so that code run by play() can queue or recycle this
        // effect without meeting its old entry.
        fx->m_waiting = false;
        lstOrder.erase(lstOrder.begin() + static_cast<std::ptrdiff_t>(i));
        --n;
        StartEffect(fx, order);
        StartFlight(fx, order, false);
        order.callback = EVENT_ELEMENT();
        order.name.clear();
    }
}

// Takes the effect out of the waiting and use lists before filing it, so it is never free and in
// use at once. The free list is chosen by the object's current name, so a renamed object lands
// under the new name. Without isStop the effect is filed but neither moved to the cache container
// nor stopped.
void CEfxManager::Recycle(FXController* effect, bool isStop) {
    if (!effect) return;
    // Once in a free list it is nobody's: a second recycle would hand it to two users.
    if (effect->m_inFree) return;
    engine::GameObject* go = effect->GetGameObject();
    if (!go) return;
    RemoveWaiting(effect);
    UnlinkUse(effect);
    FreeList& list = unUseList[go->GetName()];
    list.items.emplace_back(effect);
    // Set before stop(), so a further Recycle during that call ends at the check above.
    effect->m_inFree = true;
    if (isStop) {
        CLoader::CPoolManager::GetInstance()->AddCacheGoContainer(go);
        effect->stop();
    }
}

// Fills the free list of one name ahead of use; the default effect is skipped. The loaded object
// counts as the first, so count 3 recycles it plus two copies, and a count of 0 or 1 still leaves
// one.
void CEfxManager::preLoadEfx(const std::string& requested, int32_t count, bool isCache, bool asynTexture) {
    auto defaults = CDefaultAssetManager::getInstance();
    const std::string name = defaults->CheckAsset(requested);
    if (name == defaults->default_efx) return;
    if (!CLoader::AssetName::Check(name, "CEfxManager preLoadEfx")) return;
    engine::Ref<engine::GameObject> first =
        CLoaderManager::GetInstance()->LoadSync<engine::GameObject>(name, true, isCache, false);
    if (!first) {
        DB::LogError("CEfxManager preLoadEfx: can not load " + name);
        return;
    }
    first->SetActive(true);
    engine::Ref<FXController> current = first->GetComponent<FXController>();
    if (!current) {
        current = first->AddComponent<FXController>();
        current->isAsynTexture = asynTexture;
        current->init();
    }
    for (int32_t made = 1;; ++made) {
        if (current) Recycle(current.get(), true);
        if (made >= count) break;
        engine::Ref<engine::GameObject> copy = engine::GameObject::Instantiate(first);
        if (!copy) break;
        copy->SetActive(true);
        // Recycle files by object name, so a copy must carry the first one's name to reach the
        // same list.
        copy->SetName(first->GetName());
        current = copy->GetComponent<FXController>();
    }
    if (engine::Ref<Efx_SoundPlayer> sound = first->GetComponent<Efx_SoundPlayer>()) sound->stop();
}

// Only forgets the effect as in use and waiting. It destroys nothing and leaves a free list entry
// in place.
void CEfxManager::DeletePool(FXController* effect) {
    if (!effect) return;
    UnlinkUse(effect);
    RemoveWaiting(effect);
}

// Destroys the free effects except those marked dontRecycle, which stay free in their old order.
// Effects in use are untouched.
void CEfxManager::freeEfxBuffer() {
    for (auto& [name, list] : unUseList) {
        std::vector<engine::Ref<FXController>> kept;
        // Slots before head were already emptied by TakeFree.
        for (size_t i = list.head; i < list.items.size(); ++i) {
            engine::Ref<FXController>& slot = list.items[i];
            FXController* fx = slot.get();
            if (fx && fx->dontRecycle) {
                kept.push_back(slot);
                continue;
            }
            if (slot.raw()) slot.raw()->m_inFree = false;
            if (fx) {
                // When the controller has a root transform, the root's whole object is destroyed,
                // not just the one holding the controller.
                engine::Transform* root = fx->m_transform.get();
                engine::GameObject::Destroy(root ? static_cast<engine::Object*>(root->GetGameObject())
                                                 : static_cast<engine::Object*>(fx->GetGameObject()));
            }
        }
        list.items = std::move(kept);
        list.head = 0;
    }
    // What is still shown keeps its place against the cap.
    int32_t shown = 0;
    for (const auto& r : useList) {
        if (FXController* fx = r.get(); fx && fx->IsCounted()) ++shown;
    }
    curShowCount = shown;
}

// Recycles everything in use, then destroys what is free. Effects marked dontRecycle survive but
// are forgotten by the pool.
void CEfxManager::clearAllEfxBuff() {
    // Recycling changes the use list: work on a copy.
    const std::vector<FXController*> inUse = UseList();
    // These references hold the controllers while recycling removes them from useList.
    std::vector<engine::Ref<FXController>> hold(inUse.begin(), inUse.end());
    for (const auto& r : hold) {
        if (FXController* fx = r.get()) {
            if (!fx->dontRecycle && !fx->isRecycle)
                fx->Recycle(true);
            else
                Recycle(fx, true);
        }
    }
    for (auto& r : useList) {
        // An index left behind would make LinkUse take the effect for linked and never list it
        // again.
        if (r.raw()) r.raw()->m_useIndex = -1;
    }
    useList.clear();
    m_useHoles = 0;
    m_useCount = 0;
    freeEfxBuffer();
    for (auto& [name, list] : unUseList) {
        for (auto& slot : list.items) {
            // The survivors must lose the flag with their list, or Recycle would ignore them from
            // now on.
            if (slot.raw()) slot.raw()->m_inFree = false;
        }
    }
    unUseList.clear();
    curShowCount = 0;
}

// Linear search in hand-out order; of several effects with one key, the earliest handed out wins.
FXController* CEfxManager::getEfxByKey(const std::string& key) const {
    for (const auto& r : useList) {
        if (FXController* fx = r.get(); fx && fx->GetKey() == key) return fx;
    }
    return nullptr;
}

FXController* CEfxManager::getEfxByNameAndPos(const std::string& name, float x, float z) const {
    for (const auto& r : useList) {
        FXController* fx = r.get();
        if (!fx || !fx->GetGameObject() || fx->GetGameObject()->GetName() != name) continue;
        const engine::Vector3 p = fx->GetTransform()->GetPosition();
        // Compares exactly and ignores height, so callers must pass the same x and z values the
        // effect was placed with.
        if (p.x == x && p.z == z) return fx;
    }
    return nullptr;
}

// emplace keeps an existing entry: to point a key at another effect, call RemoveFromFastDic first.
// Recycling and clearing leave this map alone.
void CEfxManager::AddToFastDic(const std::string& key, FXController* effect) {
    fastUseDic.emplace(key, engine::Ref<FXController>(effect));
}

void CEfxManager::RemoveFromFastDic(const std::string& key) { fastUseDic.erase(key); }

engine::GameObject* CEfxManager::getGoEfxByFastDic(const std::string& key) const {
    auto it = fastUseDic.find(key);
    if (it == fastUseDic.end() || !it->second) return nullptr;
    return it->second->GetGameObject();
}

// Logs the free effects and then those in use, at error level. The argument is ignored and the
// result is an empty string.
std::string CEfxManager::nrintLog(const std::string&) {
    for (const auto& [name, list] : unUseList) {
        for (size_t i = list.head; i < list.items.size(); ++i) {
            FXController* fx = list.items[i].get();
            DB::LogError("unUseList[pStrName]===================== " +
                         (fx && fx->GetGameObject() ? fx->GetGameObject()->GetName() : std::string("null")));
        }
    }
    const std::vector<FXController*> inUse = UseList();
    for (FXController* fx : inUse) {
        DB::LogError("使用中的特效===================== " +
                     (fx->GetGameObject() ? fx->GetGameObject()->GetName() : std::string("null")) +
                     "=====" + std::to_string(inUse.size()));
    }
    return "";
}

// Controllers can outlive the manager, so their flags are reset before the lists go. Otherwise
// another manager would refuse to link or recycle them.
void CEfxManager::OnDestroy() {
    for (auto& r : useList) {
        if (r.raw()) r.raw()->m_useIndex = -1;
    }
    for (auto& r : lstOrder) {
        if (r.raw()) r.raw()->m_waiting = false;
    }
    for (auto& [name, list] : unUseList) {
        for (auto& slot : list.items) {
            if (slot.raw()) slot.raw()->m_inFree = false;
        }
    }
    useList.clear();
    lstOrder.clear();
    unUseList.clear();
    fastUseDic.clear();
    m_useCount = 0;
    m_useHoles = 0;
}
