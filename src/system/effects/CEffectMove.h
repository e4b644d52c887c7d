#pragma once
// Flies its effect from a start point to an end point, on a line or on a
// curve through a raised middle point, homing on a moving avatar, spawning
// chained child effects at flight times or on arrival, and recycling its
// effect at arrival.

#include <array>
#include <memory>
#include <vector>

#include "engine/MoveTween.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "system/effects/EffectMoveData.h"
#include "system/effects/EffectNum.h"
#include "system/effects/EfxOrder.h"

namespace engine {
template <typename T>
class Fields;
}

class CAvatar;
class FXController;

class CEffectMove : public engine::SwitchableComponent {
public:
    CEffectMove();
    ~CEffectMove() override;

    static constexpr float kLineThreshold = 0.5f;
    static constexpr float kCurveThreshold = 0.9f;

    engine::Ref<engine::Transform> efxTransform;
    std::vector<EffectNum> listEffect;
    bool DisableOnFinish = true;
    std::shared_ptr<EffectMoveData> moveData;
    std::array<engine::Vector3, 3> paths{};
    engine::Vector3 topPos;
    EffectNum* effectNum = nullptr;
    float fTimePlay = 0;
    std::shared_ptr<EfxOrder> efxOrder;
    bool isStart = false;
    engine::Vector3 endPos;
    engine::Ref<FXController> fxController;
    CAvatar* cavatar = nullptr;

    void PlayLine();
    void PlayCurve();
    void OnUpdateLine(engine::MoveTweenSettings& settings) { OnStep(settings, kLineThreshold); }
    void OnUpdateCurve(engine::MoveTweenSettings& settings) { OnStep(settings, kCurveThreshold); }
    void OnComplete();

    static void DeclareFields(engine::Fields<CEffectMove>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override { fxController.reset(); }

private:
    engine::Transform* Flyer() const;
    // The common start of both shapes; false without flight parameters.
    bool BeginFlight(engine::MoveTweenSettings& settings);
    void Launch(engine::MoveTweenSettings settings);
    void OnStep(engine::MoveTweenSettings& settings, float threshold);
    void Spawn(EffectNum& entry);
};
