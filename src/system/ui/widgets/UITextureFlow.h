/*
 * Holds the sweep's settings and state; Update moves mUvAdd and PlayOnceAgain rewinds it.
 */
#pragma once
// Sweeps a texture's UV window across, pauses, and sweeps again.

#include "engine/Behaviour.h"
#include "toolkit/widgets/UITexture.h"

class UITextureFlow : public engine::Behaviour {
public:
    float mUvStart = 1;
    float mUvSpeed = -1;
    // A lower bound: from 0 at -1 per second, it is reached in 2 seconds.
    float mUvXMax = -2;
    float mTimeInteval = 1;
    engine::Ref<toolkit::UITexture> tex;
    float mUvAdd = 0;
    bool mIsPlaying = false;

    void PlayOnceAgain() {
        mUvAdd = 0;
        mIsPlaying = true;
    }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Task Again();
};
