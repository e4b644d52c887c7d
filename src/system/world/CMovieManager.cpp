#include "system/world/CMovieManager.h"

#include "engine/MoviePlayer.h"
#include "system/core/scene/ManagerHost.h"

engine::Ref<CMovieManager> CMovieManager::g_instance;

CMovieManager* CMovieManager::getInstance() { return ManagerOnMainCamera(g_instance); }

bool CMovieManager::PlayMovie(const std::string& pName) {
    return engine::MoviePlayer::PlayFullScreen(pName + ".mp4", engine::Color::black(),
                                               engine::FullScreenMovieControlMode::Hidden);
}
