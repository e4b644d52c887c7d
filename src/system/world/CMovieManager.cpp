#include "system/world/CMovieManager.h"

#include "engine/MoviePlayer.h"
#include "system/core/scene/ManagerHost.h"

engine::Ref<CMovieManager> CMovieManager::g_instance;

CMovieManager* CMovieManager::getInstance() { return ManagerOnMainCamera(g_instance); }

void CMovieManager::OnDestroy() {
    // Destroyed with the main camera's object: let the slot go so it does not
    // keep the dead component in memory until the next getInstance.
    if (g_instance.raw() == this) g_instance.reset();
}

bool CMovieManager::PlayMovie(const std::string& pName) {
    return engine::MoviePlayer::PlayFullScreen(pName + ".mp4", engine::Color::black(),
                                               engine::FullScreenMovieControlMode::Hidden);
}
