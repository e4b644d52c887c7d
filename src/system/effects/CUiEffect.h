#pragma once
// Plays a UI sprite as a flipbook of the atlas's sprites that start with a
// prefix (in name order), a new image every `rate` frames, for `times`
// passes (0 or less: endlessly), then deactivates its object.

#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"
#include "toolkit/widgets/UISprite.h"

class CUiEffect : public engine::SwitchableComponent {
public:
    engine::Ref<toolkit::UISprite> uiSprite;
    int32_t times = 0;
    int32_t rate = 1;
    std::string namePrs;
    std::vector<std::string> mSpriteNames;
    float frameTime = 0;
    int32_t index = 0;
    int32_t playTimes = 0;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    static void DeclareFields(engine::Fields<CUiEffect>& f);

private:
    bool m_warned = false;
};
