/*
 * Sets the skybox on enable and clears it on disable.
 */
#include "system/world/SkyboxPlayer.h"

#include "engine/ComponentFields.h"
#include "engine/RenderSettings.h"

void SkyboxPlayer::DeclareFields(engine::Fields<SkyboxPlayer>& f) { f.Field("matSkyBox", &SkyboxPlayer::matSkyBox); }

void SkyboxPlayer::OnEnable() { engine::RenderSettings::SetSkybox(matSkyBox); }
// Sets none; the skybox from before OnEnable is not restored.
void SkyboxPlayer::OnDisable() { engine::RenderSettings::SetSkybox(nullptr); }
