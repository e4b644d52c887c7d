/*
 * Keeps the pipeline's settings as public members whose initializers are the defaults, and carries
 * them to and from JSON through WriteFields and ReadFields. Since reading skips absent keys, a
 * fresh asset keeps its defaults for them.
 */
#pragma once
// The settings asset of the engine's forward pipeline: the kind the client
// expects to find active.

#include <string>
#include <vector>

#include "engine/RenderPipelineAsset.h"
#include "engine/Vector3.h"

namespace engine {

// A new stored member also needs its line in ForEachField in the .cpp, or it is neither written
// nor read.
class ForwardPipelineAsset : public RenderPipelineAsset {
public:
    static constexpr const char* kKind = "Forward";
    explicit ForwardPipelineAsset(std::string name = "ForwardPipelineAsset") : RenderPipelineAsset(std::move(name)) {}
    const char* GetPipelineKind() const override { return kKind; }
    nlohmann::json WriteFields() const override;
    bool ReadFields(const nlohmann::json& fields, std::string* error) override;

    // Stored fields.
    float m_RenderScale = 1.0f;
    int m_MSAA = 1;
    bool m_SupportsHDR = true;
    bool m_SupportsCameraDepthTexture = false;
    bool m_SupportsCameraOpaqueTexture = false;
    float m_ShadowDistance = 50.0f;
    int m_ShadowCascadeCount = 1;
    Vector3 m_Cascade4Split{0.067f, 0.2f, 0.467f};
    int m_MainLightShadowmapResolution = 2048;
    int m_AdditionalLightsPerObjectLimit = 4;
    bool m_SoftShadowsSupported = false;
    std::string m_ColorGradingMode = "LowDynamicRange";
    std::vector<std::string> m_RendererDataList{"ForwardRenderer"};
};

}  // namespace engine
