/*
 * Gives scripts the movie component and its PlayMovie, which takes the name without the ".mp4"
 * ending.
 */
#include "script/Class.h"
#include "system/world/CMovieManager.h"

void RegisterCMovieManager(lua_State* L) {
    script::Class<CMovieManager>(L, "CMovieManager")
        .StaticMethod("getInstance", [] { return engine::Ref<CMovieManager>(CMovieManager::getInstance()); })
        .Method("PlayMovie", &CMovieManager::PlayMovie);
}
