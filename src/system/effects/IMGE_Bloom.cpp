/*
 * Draws a bloom over the camera image by shrinking it to a quarter of its width and height,
 * filtering it between two temporary targets and combining the result with the full-size source.
 * Start picks the shader and target format, and the material then lives from enable to disable.
 * While there is no material, the image passes through unchanged.
 */
#include "system/effects/IMGE_Bloom.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/ComponentFields.h"
#include "engine/Graphics.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"

using engine::Graphics;
using engine::Ref;
using engine::RenderTexture;

engine::Ref<IMGE_Bloom> IMGE_Bloom::_instance;

void IMGE_Bloom::DeclareFields(engine::Fields<IMGE_Bloom>& f) {
    f.Field("intensity", &IMGE_Bloom::intensity)
        .Field("colorMix", &IMGE_Bloom::colorMix)
        .Field("colorMixBlend", &IMGE_Bloom::colorMixBlend)
        .Field("agonyTint", &IMGE_Bloom::agonyTint)
        .Custom("bloomShader", [](IMGE_Bloom& b, const nlohmann::json& v) {
            // Data may give the shader as a plain name or as a bundle reference; the result tells
            // whether it was resolved.
            if (v.is_string()) {
                b.bloomShader = engine::Shader::Find(v.get<std::string>());
                return bool(b.bloomShader);
            }
            return engine::BundleRefs::Read(v, b.bloomShader);
        });
}

void IMGE_Bloom::CopyFrom(const engine::Component& source) {
    engine::ImageEffect::CopyFrom(source);
    const auto& o = static_cast<const IMGE_Bloom&>(source);
    // The material is not copied here: OnDisable destroys it, so two components sharing one would
    // lose it together.
    bloomShader = o.bloomShader;
    _isActive = o._isActive;
}

IMGE_Bloom* IMGE_Bloom::GetInstance() {
    // A cached component that has lost its object is not reused. Callers must accept null, which
    // is the result when there is no main camera either.
    if (_instance && _instance->GetGameObject()) return _instance.get();
    Ref<engine::Camera> main = engine::Camera::GetMain();
    if (!main || !main->GetGameObject()) return nullptr;
    _instance = main->GetGameObject()->AddComponent<IMGE_Bloom>();
    return _instance.get();
}

void IMGE_Bloom::SetFXActive(bool active) {
    GetInstance();
    SetEnabled(active);
    // Kept apart from the enabled state: Start can disable the component on an unsupported device
    // while this still says true.
    _isActive = active;
}

void IMGE_Bloom::Start() {
    if (!bloomShader) bloomShader = engine::Shader::Find(kShaderName);
    if (!engine::SystemInfo::SupportsImageEffects() || !engine::SystemInfo::SupportsRenderTextures() ||
        !engine::SystemInfo::IsShaderSupported(bloomShader.get())) {
        SetEnabled(false);
        return;
    }
    rtFormat = engine::SystemInfo::SupportsRenderTextureFormat(engine::RenderTextureFormat::RGB565)
                   ? engine::RenderTextureFormat::RGB565
                   : engine::RenderTextureFormat::Default;
    MakeMaterial();
}

// The first enable comes before Start has chosen a shader and tested the device, so it makes
// nothing.
void IMGE_Bloom::OnEnable() {
    // Switched off and on again: the material went with the disable, so the
    // pass gets a new one before it next draws.
    if (HasStarted()) MakeMaterial();
}

void IMGE_Bloom::OnDisable() {
    if (apply) engine::GameObject::DestroyImmediate(apply, true);
    // MakeMaterial returns early while this is set, so it must be emptied for the next enable to
    // work.
    apply.reset();
}

void IMGE_Bloom::MakeMaterial() {
    if (apply || !bloomShader) return;
    apply = engine::MakeRef<engine::Material>("IMGE_Bloom", bloomShader);
}

void IMGE_Bloom::OnRenderImage(const Ref<RenderTexture>& source, const Ref<RenderTexture>& destination) {
    if (!source) return;
    if (!apply) {
        Graphics::Blit(source, destination);
        return;
    }
    // The fade runs before the value is used. From 1 it falls below 0.5 after about 0.18 s and
    // reaches 0 after about 0.36 s.
    agonyTint = std::clamp(agonyTint - 2.75f * engine::Time::GetDeltaTime(), 0.0f, 1.0f);
    const int w = source->GetWidth() / 4, h = source->GetHeight() / 4;
    Ref<RenderTexture> a = RenderTexture::GetTemporary(w, h, 0, rtFormat);
    Ref<RenderTexture> b = RenderTexture::GetTemporary(w, h, 0, rtFormat);
    apply->SetColor("_ColorMix", colorMix);
    // With intensity 0.3 the last component is 0.7 at rest and 0.2 at a tint of 0.5; it goes
    // negative near a full tint.
    apply->SetVector("_Parameter", engine::Vector4(colorMixBlend * 0.25f, 0, 0, 1 - intensity - agonyTint));
    Graphics::Blit(source, a, apply, agonyTint < 0.5f ? 1 : 5);
    Graphics::Blit(a, b, apply, 2);
    // The filtering goes source to a, a to b and back to a, since a pass should not read the
    // target it writes. The result is therefore in a.
    Graphics::Blit(b, a, apply, 3);
    apply->SetRenderTexture("_Bloom", a);
    Graphics::Blit(source, destination, apply, 4);
    // Both targets go back only after the final pass, which still reads a through _Bloom.
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(b);
}
