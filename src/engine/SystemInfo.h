#pragma once
// What the graphics device supports. Everything is supported by default;
// tests switch features off to run the fallbacks.

#include <string>
#include <string_view>

#include "engine/RenderTexture.h"

namespace engine {

class Shader;

class SystemInfo {
public:
    static bool SupportsImageEffects();
    static bool SupportsRenderTextures();
    static bool SupportsRenderTextureFormat(RenderTextureFormat format);
    static bool IsShaderSupported(const Shader* shader);  // none: false

    static void SetSupportsImageEffects(bool on);
    static void SetSupportsRenderTextures(bool on);
    static void SetRenderTextureFormatSupported(RenderTextureFormat format, bool on);
    static void SetShaderSupported(std::string_view shaderName, bool on);
    static void Reset();
};

}  // namespace engine
