#pragma once
// Placed in a scene: when the scene starts, gives every listed material its
// shader, render queue and textures again, from the pools or from their own
// bundles ("<name>_<identifier>"), with fixed fallbacks. The lists are
// parallel, indexed by material.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"

class CSceneDepend : public engine::SwitchableComponent {
public:
    std::vector<engine::Ref<engine::Material>> mListMaterial;
    std::vector<int32_t> mListRenderQueue;
    std::vector<std::string> mListShader;
    std::vector<std::string> mListShaderGUID;
    std::vector<std::string> mListProperty;
    std::vector<std::string> mListTextureName;
    std::vector<std::string> mListTextureGUID;

    // Registers the component type and its fields for scene and template
    // documents: the materials as references to a bundle's materials
    // ([{"ref": id}, ...]), the other lists as arrays of values.
    static void Register();
    static void DeclareFields(engine::Fields<CSceneDepend>& f);

    void CopyFrom(const engine::Component& source) override;

    void Start() override;

private:
    // False (logged) at a data error; the remaining materials keep theirs.
    bool Rebind(size_t i);
};
