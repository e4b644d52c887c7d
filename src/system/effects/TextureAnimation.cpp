/*
 * Steps through numbered textures on a timer, loading each from resources as it is shown and
 * calling a Lua function at the target frame. Start sets the motion going, and a non-looping run
 * ends it at the wrap.
 */
#include "system/effects/TextureAnimation.h"

#include "engine/AssetBundle.h"
#include "engine/ComponentFields.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "system/lua/CLuaManager.h"
#include "toolkit/render/UIAssetImport.h"

void TextureAnimation::DeclareFields(engine::Fields<TextureAnimation>& f) {
    f.Field("namePrefix", &TextureAnimation::namePrefix)
        .Field("nameFolder", &TextureAnimation::nameFolder)
        .Field("totalFrame", &TextureAnimation::totalFrame)
        .Field("eventID", &TextureAnimation::eventID)
        .Field("TargetFrame", &TextureAnimation::TargetFrame)
        .Field("fps", &TextureAnimation::fps)
        .Field("isLoop", &TextureAnimation::isLoop)
        .Field("TextureUI", &TextureAnimation::TextureUI);
}

void TextureAnimation::Awake() {
    if (!TextureUI) TextureUI = GetComponent<toolkit::UITexture>();
}

void TextureAnimation::Start() {
    currentFrame = 0;
    inMotion = true;
}

void TextureAnimation::Update() {
    if (!inMotion) return;
    timeElipsed += engine::Time::GetDeltaTime();
    // fps 0 or less never steps (and never divides by zero).
    if (fps <= 0 || 1.0f / fps > timeElipsed) return;
    // The excess is dropped, not carried over: at 15 fps with frames of 0.05 s, a step comes every
    // 0.1 s, so 10 a second.
    timeElipsed = 0;  // at most one step a frame, however long the frame
    // With totalFrame 3 the steps show 1, 2, 3, 0. PlayAnim after a finished run therefore starts
    // again at 1.
    if (currentFrame < totalFrame) {
        ++currentFrame;
    } else {
        currentFrame = 0;
        if (!isLoop) {
            engine::AssetBundle::UnloadUnusedAssets();
            inMotion = false;
        }
    }
    const std::string path = nameFolder + "/" + namePrefix + std::to_string(currentFrame);
    engine::Ref<engine::Texture2D> tex = engine::Resources::Load<engine::Texture2D>(path);
    // A texture that fails to load clears the widget instead of leaving the previous frame up.
    if (TextureUI) TextureUI->SetMainTexture(tex ? toolkit::UIAssetImport::Pixels(tex) : nullptr);
    // A target of 0 fires at the wrap, not at the start.
    if (TargetFrame == currentFrame && !eventID.empty()) {
        if (CLuaManager* lua = CLuaManager::getInstance()) lua->callLuaFunc(eventID, script::Value());
    }
}
