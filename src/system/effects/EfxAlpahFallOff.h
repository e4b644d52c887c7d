#pragma once
// Fades a shader float of its renderers' own material copies to 0 or 1,
// linearly or along a sine or cosine, once or again and again.

#include <string>
#include <vector>

#include "engine/Renderer.h"
#include "system/effects/BaseEffect.h"

class EfxAlpahFallOff : public BaseEffect {
public:
    enum FallOffMode : int32_t {
        TO_ZERO = 0,
        TO_ONE = 1,
        TO_ZERO_LOOP = 2,
        TO_ONE_LOOP = 3,
        TO_SIN = 4,
        TO_COS = 5,
        TO_SIN_LOOP = 6,
        TO_COS_LOOP = 7,
    };

    FallOffMode fallOffMode = TO_ZERO;
    std::vector<engine::Ref<engine::Renderer>> renderObject;
    float speedFallOff = 1;
    float alpha = 1;
    float alphaStart = 0.5f;
    float timeDelta = 0;
    bool IsDisableWhileDone = true;
    std::string NAME_SHADER_ALPHA_ID = "_Falloff";

    void stop() override;
    void onEffectPlay() override;
    void onUpdate() override;

    static void DeclareFields(engine::Fields<EfxAlpahFallOff>& f);

protected:
    void Start() override;

private:
    void Step();
    void Done();
    float m_sinAngle = 0;
    float m_cosAngle = 0;
    float m_pi = 3.1415927f;
    float m_waited = 0;
};
