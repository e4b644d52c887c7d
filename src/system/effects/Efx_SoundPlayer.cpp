/*
 * Ties a sound to the timeline hooks by name: the play hook asks the sound manager to start it and
 * the end hook to stop it, and both do nothing for an empty name or without a manager.
 */
#include "system/effects/Efx_SoundPlayer.h"

#include "engine/ComponentFields.h"
#include "system/world/CSoundsManager.h"

void Efx_SoundPlayer::DeclareFields(engine::Fields<Efx_SoundPlayer>& f) {
    f.Base<BaseEffect>().Field("strName", &Efx_SoundPlayer::strName);
}

void Efx_SoundPlayer::stop() {
    m_bIsPlay = false;
    m_bIsStart = true;
}

void Efx_SoundPlayer::onEffectPlay() {
    if (strName.empty()) return;
    if (CSoundsManager* s = CSoundsManager::getInstance()) s->playSound(strName);
}

void Efx_SoundPlayer::onEffectEnd() {
    if (strName.empty()) return;
    if (CSoundsManager* s = CSoundsManager::getInstance()) s->stopSound(strName);
}
