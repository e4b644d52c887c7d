#pragma once
// The full-screen movie player. Nothing is shown in this headless engine: a
// movie found in the read-only data folder counts as played to its end at
// once; the last request is kept so that callers can be checked.

#include <string>

#include "engine/Color.h"

namespace engine {

enum class FullScreenMovieControlMode { Full = 0, Minimal = 1, CancelOnInput = 2, Hidden = 3 };

struct MovieRequest {
    std::string path;
    Color background;
    FullScreenMovieControlMode controls = FullScreenMovieControlMode::Full;
};

class MoviePlayer {
public:
    // Plays the movie at path (relative to the read-only data folder) and
    // returns once it has finished: true when played, false (with a warning)
    // when there is no such file or the path leaves the folder.
    static bool PlayFullScreen(const std::string& path, Color background, FullScreenMovieControlMode controls);
    static int GetPlayCount();
    static const MovieRequest& GetLastRequest();
};

}  // namespace engine
