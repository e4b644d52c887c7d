#pragma once
// Replays the toolkit tweens of its tree when its timeline starts (floating
// words over the UI).

#include <vector>

#include "engine/Vector3.h"
#include "system/effects/BaseEffect.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/tweens/UITweener.h"

class Efx_UIFloatWord : public BaseEffect {
public:
    std::vector<engine::Ref<toolkit::UITweener>> tweeners;
    engine::Ref<toolkit::UILabel> label;
    engine::Vector3 Offset;

    void onEffectPlay() override;
    void onInit() override;

    static void DeclareFields(engine::Fields<Efx_UIFloatWord>& f);

protected:
    void Start() override;

private:
    engine::Vector3 m_uiPos;
};
