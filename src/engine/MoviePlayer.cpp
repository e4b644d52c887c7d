/*
 * Checks a movie request against the data folder and remembers it. The request and count are
 * stored before the checks, so refused or missing movies are counted too. The state is created on
 * first use and set back to empty by an engine reset listener.
 */
#include "engine/MoviePlayer.h"

#include <filesystem>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

namespace {
struct State {
    MovieRequest last;
    int count = 0;
};
State& Get() {
    static State* state = [] {
        auto* s = new State();
        Engine::Instance().AddResetListener([s] { *s = State{}; });
        return s;
    }();
    return *state;
}

// Relative, without parent steps: the player reads the shipped folder only.
bool SafeMoviePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    // Compares whole path parts: "a/../b" is refused, "a..b" is not.
    for (const auto& part : std::filesystem::path(path))
        if (part == "..") return false;
    return true;
}
}  // namespace

bool MoviePlayer::PlayFullScreen(const std::string& path, Color background, FullScreenMovieControlMode controls) {
    State& s = Get();
    s.last = MovieRequest{path, background, controls};
    ++s.count;
    if (!SafeMoviePath(path)) {
        Log::Warning("Movie '" + path + "' is not inside the data folder");
        return false;
    }
    std::error_code ec;
    const auto file = std::filesystem::path(Application::GetStreamingAssetsPath()) / path;
    // With ec passed, a file system error reads as not found instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        Log::Warning("Movie '" + path + "' not found");
        return false;
    }
    return true;
}

int MoviePlayer::GetPlayCount() { return Get().count; }
const MovieRequest& MoviePlayer::GetLastRequest() { return Get().last; }

}  // namespace engine
