/*
 * Slides the texture's UV window until mUvAdd reaches its bound, then waits in a task that
 * restarts the sweep.
 */
#include "system/ui/widgets/UITextureFlow.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

void UITextureFlow::Start() {
    tex = GetComponent<toolkit::UITexture>();
    mIsPlaying = true;
    mUvAdd = mUvStart;
}

engine::Task UITextureFlow::Again() {
    co_await engine::Seconds{mTimeInteval};
    PlayOnceAgain();
}

void UITextureFlow::Update() {
    if (!tex) return;
    if (!mIsPlaying) {
        tex->SetUVRect({0, 0, 0, 0});
        return;
    }
    mUvAdd += mUvSpeed * engine::Time::GetDeltaTime();
    tex->SetUVRect({mUvAdd + mUvStart, tex->uvRect().y, 1, 1});
    if (mUvAdd <= mUvXMax) {
        // Cleared before the task starts, so the next frames don't start another during the pause.
        mIsPlaying = false;
        StartTask(Again());
    }
}
