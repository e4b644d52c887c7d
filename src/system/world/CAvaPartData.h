#pragma once
// An avatar part as stored: a mesh skinned to the avatar's skeleton, the
// names of the bones it is skinned to (in the mesh's bone order), its
// material and its shader reference. Bundles hold it as a data asset of
// type "CAvaPartData" whose "mesh" and "material" fields refer to assets of
// the same bundle.

#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"

class CAvaPartData {
public:
    static constexpr const char* kTypeName = "CAvaPartData";

    std::vector<std::string> content;
    engine::Ref<engine::Mesh> mesh;
    engine::Ref<engine::Material> material;
    std::string shader;
    std::string shaderGUID;

    // The part a loaded object holds; none when it is no part asset.
    static std::shared_ptr<CAvaPartData> From(const engine::Object* object);
    // The part's material gets the shader its reference names.
    void InitShader();
};
