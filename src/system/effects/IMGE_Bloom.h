#pragma once
// A quarter-resolution bloom on the camera of its object, with a colour mix
// and a short damage flash (agonyTint) that fades in about a third of a
// second. Nothing in the client adds it: a scene or template places it, or
// a script asks for the instance.

#include "engine/Assets.h"
#include "engine/ComponentRegistry.h"
#include "engine/ImageEffect.h"
#include "engine/RenderTexture.h"

class IMGE_Bloom : public engine::ImageEffect {
public:
    static constexpr const char* kShaderName = "Hidden/MobileBloom";

    float intensity = 0.3f;
    engine::Color colorMix{1, 1, 1, 1};
    float colorMixBlend = 0.15f;
    float agonyTint = 0;
    engine::Ref<engine::Shader> bloomShader;
    engine::Ref<engine::Material> apply;  // made from the shader; never saved
    engine::RenderTextureFormat rtFormat = engine::RenderTextureFormat::Default;
    bool _isActive = true;
    static engine::Ref<IMGE_Bloom> _instance;

    // The instance, added to the main camera's object when there is none.
    static IMGE_Bloom* GetInstance();
    void SetFXActive(bool active);
    bool IsActice() const { return _isActive; }

    static void DeclareFields(engine::Fields<IMGE_Bloom>& f);
    void CopyFrom(const engine::Component& source) override;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRenderImage(const engine::Ref<engine::RenderTexture>& source,
                       const engine::Ref<engine::RenderTexture>& destination) override;

private:
    void OnDamage() { agonyTint = 1; }
    void MakeMaterial();
};
