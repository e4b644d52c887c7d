#pragma once
// Plays a UI texture as a flipbook of numbered textures from the built-in
// resources (folder/prefix + number), at most one step a frame, and raises
// a script event on reaching a chosen frame. Frames 1 to totalFrame play
// first; frame 0 shows at the wrap, where a non-looping one stops.

#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"
#include "toolkit/widgets/UITexture.h"

class TextureAnimation : public engine::SwitchableComponent {
public:
    std::string namePrefix;
    std::string nameFolder;
    int32_t totalFrame = 0;
    std::string eventID;
    int32_t TargetFrame = 0;
    float fps = 15;
    bool isLoop = false;
    int32_t currentFrame = 0;
    engine::Ref<toolkit::UITexture> TextureUI;
    float timeElipsed = 0;
    bool inMotion = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void PlayAnim() { inMotion = true; }

    static void DeclareFields(engine::Fields<TextureAnimation>& f);
};
