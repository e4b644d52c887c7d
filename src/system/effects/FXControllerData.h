#pragma once
// Template data of an effect's controller: its play settings and the
// material rebinding lists. The controller copies it once and destroys it.

#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/SwitchableComponent.h"

namespace engine {
template <typename T>
class Fields;
}

class FXControllerData : public engine::SwitchableComponent {
public:
    bool remove_parent = true;
    bool dontRecycle = false;
    float duration = 2;
    bool IsLoop = false;
    bool PlayOnActive = true;
    bool isAsynTexture = false;
    std::vector<engine::Ref<engine::Material>> mListMaterial;
    std::vector<int32_t> mListRenderQueue;
    std::vector<std::string> mListShader;
    std::vector<std::string> mListShaderGUID;
    std::vector<std::string> mListProperty;
    std::vector<std::string> mListTextureName;
    std::vector<std::string> mListTextureGUID;

    static void DeclareFields(engine::Fields<FXControllerData>& f);
};
