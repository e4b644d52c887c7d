#pragma once
// Plays full-screen movies for the scripts (a component on the main camera's object).

#include <string>

#include "engine/SwitchableComponent.h"

class CMovieManager : public engine::SwitchableComponent {
public:
    static engine::Ref<CMovieManager> g_instance;
    // Added to the main camera's object when missing; null without one.
    static CMovieManager* getInstance();

    // Plays "<pName>.mp4" from the read-only data folder on black with the
    // controls hidden; true once it has played, false when it is missing.
    bool PlayMovie(const std::string& pName);

protected:
    void OnDestroy() override;
};
