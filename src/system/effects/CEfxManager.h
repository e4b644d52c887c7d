#pragma once
// The effect pool and the place where play orders are carried out: effects
// are handed out by template name (from a free list, else loaded), started
// by their order (at once or after its delay), capped in number unless
// forced, and given back to the free list of their name. A component on
// the main camera's object; it ticks the waiting orders once per frame.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "system/effects/EfxOrder.h"
#include "system/effects/FXController.h"

class CEfxManager : public engine::SwitchableComponent {
public:
    ~CEfxManager() override;

    bool efxOff = false;
    int32_t curShowCount = 0;
    static engine::Ref<CEfxManager> g_instance;
    int32_t MaxCount = 10;
    std::vector<std::shared_ptr<EfxOrder>> unUseOrderList;

    // Null without a main camera.
    static CEfxManager* getInstance();

    FXController* getEffect(const std::string& name, engine::Transform* parent, bool force) {
        return getEffect(name, parent, force, false);
    }
    FXController* getEffect(const std::string& name, engine::Transform* parent, bool force, bool asynTexture);
    void createAndPlay(FXController* effect);
    void Recycle(FXController* effect, bool isStop);
    void preLoadEfx(const std::string& name, int32_t count, bool isCache, bool asynTexture);
    void DeletePool(FXController* effect);
    void freeEfxBuffer();
    void clearAllEfxBuff();
    FXController* getEfxByKey(const std::string& key) const;
    FXController* getEfxByNameAndPos(const std::string& name, float x, float z) const;
    void AddToFastDic(const std::string& key, FXController* effect);
    void RemoveFromFastDic(const std::string& key);
    engine::GameObject* getGoEfxByFastDic(const std::string& key) const;
    std::string nrintLog(const std::string& unused);

    // Views for tests and tools.
    std::vector<FXController*> UseList() const;
    int32_t UseCount() const { return m_useCount; }
    int32_t FreeCount(const std::string& name) const;
    int32_t WaitingCount() const { return static_cast<int32_t>(lstOrder.size()); }
    // Whether the last getEffect found no template at all (not a refusal at the cap).
    bool LastGetMissing() const { return m_lastMissing; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    // Stopped effects of one name, taken from the front.
    struct FreeList {
        std::vector<engine::Ref<FXController>> items;
        size_t head = 0;
        size_t size() const { return items.size() - head; }
    };

    void StartEffect(FXController* fx, EfxOrder& order);
    void StartFlight(FXController* fx, EfxOrder& order, bool needEndPoint);
    void LinkUse(FXController* fx);
    void UnlinkUse(FXController* fx);
    void RemoveWaiting(FXController* fx);
    FXController* TakeFree(const std::string& name);

    void CompactUse();

    std::vector<engine::Ref<FXController>> lstOrder;
    // In hand-out order; a leaving effect leaves a hole (filled by the next
    // compaction), so leaving costs the same however long the list is.
    std::vector<engine::Ref<FXController>> useList;
    size_t m_useHoles = 0;
    int32_t m_useCount = 0;
    std::unordered_map<std::string, FreeList> unUseList;
    std::map<std::string, engine::Ref<FXController>> fastUseDic;
    bool m_lastMissing = false;
};
