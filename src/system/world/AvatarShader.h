#pragma once
// Binds a shader stored as text: "kind|name" with an identifier beside it.
// Kind "morvek" is an engine shader of that name; kind "asset" the shader
// asset "<name>_<identifier>", from the temporary pool or loaded at once.
// A reference without '|', or an asset shader that cannot be had, gives
// the engine's "Mobile/Diffuse"; any other kind gives none.

#include <string>

#include "engine/Assets.h"

class AvatarShader {
public:
    static constexpr const char* kFallback = "Mobile/Diffuse";
    static engine::Ref<engine::Shader> Resolve(const std::string& reference, const std::string& identifier);
    // Gives the material the resolved shader; a reference that resolves to
    // none leaves the material's shader as it was.
    static void Bind(engine::Material* material, const std::string& reference, const std::string& identifier);
};
