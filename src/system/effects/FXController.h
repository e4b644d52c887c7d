#pragma once
// Drives one effect template instance from its root object: plays its parts
// with the play order, counts the life time against the duration, returns
// the effect to the pool when the life is over, and once per instance binds
// the template's materials to shaders and textures named in its data.

#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "system/core/callbacks/CallbackTypes.h"
#include "system/effects/BaseEffect.h"
#include "system/effects/EfxOrder.h"

namespace engine {
template <typename T>
class Fields;
}

class CEffectMove;
class CEfxManager;

class FXController : public engine::SwitchableComponent {
public:
    FXController();
    ~FXController() override;

    bool isCache = false;
    bool isSkill = false;
    bool remove_parent = true;
    bool dontRecycle = false;
    float duration = 2;
    bool IsLoop = false;
    bool PlayOnActive = true;
    bool isAsynTexture = false;
    engine::Ref<CEffectMove> m_efxMove;
    std::vector<engine::Ref<BaseEffect>> childrenEfxSet;
    bool isDetachParentObject = false;
    std::vector<engine::Ref<engine::Material>> mListMaterial;
    std::vector<int32_t> mListRenderQueue;
    std::vector<std::string> mListShader;
    std::vector<std::string> mListShaderGUID;
    std::vector<std::string> mListProperty;
    std::vector<std::string> mListTextureName;
    std::vector<std::string> mListTextureGUID;
    std::vector<engine::Ref<engine::ParticleSystem>> m_particles;
    engine::Ref<engine::Transform> m_transform;
    std::shared_ptr<EfxOrder> m_efxOrder;
    float m_flifeTime_buf = 0;
    bool isRecycle = false;
    bool isDisable = false;
    float m_speed = 1;

    void init();
    void play();
    void playByFn(EVENT_ELEMENT callback);
    void stop();
    void rePlay();
    void playEffect();
    void resetEffect();
    void Recycle(bool isStop);
    void scaleParticlesEffect(float s);
    void SetRenderQAfterHovik(int32_t renderQueue);
    void SetSortOrder(int32_t order);
    void PlayAnim(engine::GameObject* obj, const std::string& clipName, bool isCrossFade);

    bool IsPlay() const { return GetEnabled(); }
    engine::Transform* fxTransform();
    const std::shared_ptr<EfxOrder>& efxOrder();
    void SetEfxOrder(std::shared_ptr<EfxOrder> order) { m_efxOrder = std::move(order); }
    std::string GetLayer() const { return m_efxOrder ? m_efxOrder->layer : EfxOrder::kDefaultLayer; }
    void SetLayer(const std::string& value);
    std::string GetKey() const { return m_efxOrder ? m_efxOrder->key : std::string(); }
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float value);

    void initData();
    void initInfo();
    void LoadAssetAndSet();
    void LoadAsynFinish(const std::string& assetName, engine::Ref<engine::Object> obj,
                        const engine::Ref<engine::Material>& material, const std::string& property);

    // Whether this play was counted against the manager's cap and not yet
    // taken off it; taking it off happens once per play.
    bool IsCounted() const { return m_counted; }
    void MarkCounted() { m_counted = true; }
    void ReleaseCount();

    static void DeclareFields(engine::Fields<FXController>& f);

protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class CEfxManager;
    // Pool bookkeeping, kept by the manager: the slot in its use list (-1
    // when not in it), and whether it sits in a free list or waits.
    int32_t m_useIndex = -1;
    bool m_inFree = false;
    bool m_waiting = false;
    bool m_counted = false;
    int m_playDepth = 0;

    void OrderOnDemand();
    engine::Ref<engine::Texture2D> DefaultTexture(engine::Ref<engine::Texture2D>& cache, bool& loaded);
};
