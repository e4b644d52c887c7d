/*
 * Answers capability queries from one process-wide set of switches, which the setters change and
 * Reset puts back to everything supported. Formats and shaders are stored as exceptions, so one
 * that was never switched off counts as supported.
 */
#include "engine/SystemInfo.h"

#include <set>

#include "engine/Assets.h"

namespace engine {

namespace {
struct State {
    bool imageEffects = true;
    bool renderTextures = true;
    std::set<RenderTextureFormat> unsupportedFormats;
    std::set<std::string, std::less<>> unsupportedShaders;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

bool SystemInfo::SupportsImageEffects() { return S().imageEffects; }
bool SystemInfo::SupportsRenderTextures() { return S().renderTextures; }
// With render textures off no format is supported; the formats' own entries are kept and count
// again once they are back on.
bool SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat format) {
    return S().renderTextures && !S().unsupportedFormats.count(format);
}
bool SystemInfo::IsShaderSupported(const Shader* shader) {
    return shader && !shader->IsDestroyed() && !S().unsupportedShaders.count(shader->GetName());
}

void SystemInfo::SetSupportsImageEffects(bool on) { S().imageEffects = on; }
void SystemInfo::SetSupportsRenderTextures(bool on) { S().renderTextures = on; }
void SystemInfo::SetRenderTextureFormatSupported(RenderTextureFormat format, bool on) {
    if (on)
        S().unsupportedFormats.erase(format);
    else
        S().unsupportedFormats.insert(format);
}
void SystemInfo::SetShaderSupported(std::string_view shaderName, bool on) {
    if (on) {
        // The set's transparent comparator lets find take the string_view without building a
        // string.
        auto it = S().unsupportedShaders.find(shaderName);
        if (it != S().unsupportedShaders.end()) S().unsupportedShaders.erase(it);
    } else {
        S().unsupportedShaders.emplace(shaderName);
    }
}
void SystemInfo::Reset() { S() = State{}; }

}  // namespace engine
