#pragma once
// On a launcher picture: on iOS the picture is loaded again by name when
// its widget starts (the flag is set when this component wakes).

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/widgets/UITexture.h"

class CLoginTextureSetting : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CLoginTextureSetting>& f);

    engine::Ref<toolkit::UITexture> loadingTex;
    // Templates name the texture by its path below this object; used when
    // loadingTex is not set.
    std::string loadingTexPath;

    void Awake() override;
};
