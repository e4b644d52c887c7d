#pragma once
// On ready-made avatar objects: binds the shaders of their materials again
// from the references stored beside them (entry i of each list belongs
// together) when the component wakes, or when a script asks.

#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/SwitchableComponent.h"

namespace engine {
template <typename T>
class Fields;
}

class CAvatarBinder : public engine::SwitchableComponent {
public:
    std::vector<engine::Ref<engine::Material>> materials;
    std::vector<std::string> shaders;
    std::vector<std::string> shadersGUID;
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> renderers;  // carried with the object

    void Awake() override;
    static void DeclareFields(engine::Fields<CAvatarBinder>& f);
};
