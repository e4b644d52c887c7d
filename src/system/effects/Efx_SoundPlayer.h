#pragma once
// Plays a named sound when its timeline starts and stops it when it ends.

#include <string>

#include "system/effects/BaseEffect.h"

class Efx_SoundPlayer : public BaseEffect {
public:
    std::string strName;

    // A pending start is dropped and the timeline idles; a sound already
    // playing goes on.
    void stop() override;
    void onEffectPlay() override;
    void onEffectEnd() override;

    static void DeclareFields(engine::Fields<Efx_SoundPlayer>& f);
};
