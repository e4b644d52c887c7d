// gameclient: the headless client. Installs the system's service slots,
// loads the first scene "Main" from the resources folder (its start-up driver
// then runs the start-up chain up to the scripts' main) and runs frames until
// the scripts quit or --frames. Exit codes: 0 done, 1 no usable first scene,
// 2 bad options.

#include <pthread.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/Application.h"
#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "system/startup/SystemServices.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/scene/CCamera.h"

using namespace engine;

namespace {

const char* const kUsage =
    "usage: gameclient [options]\n"
    "  --platform android|ios|windows|editor   reported platform (default android)\n"
    "  --writable DIR    writable data folder (default gamedata/writable)\n"
    "  --readonly DIR    read-only shipped data folder (default: the resources folder)\n"
    "  --resources DIR   shipped resources folder (default: the demo content)\n"
    "  --frames N        stop after N frames (default: run until quit)\n"
    "  --fps N           target frame rate (default 30)\n"
    "  --help            this text\n";

// Logs "frame N" every 30 frames so a running client shows it is alive.
class FrameLogger : public Behaviour {
public:
    void Update() override {
        int n = Time::GetFrameCount();
        if (n % 30 == 0) Log::Info("frame " + std::to_string(n));
    }
};

struct Options {
    RuntimePlatform platform = RuntimePlatform::Android;
    std::string writable = "gamedata/writable";
    std::string readonly;
    std::string resources = GAME_DEMO_DIR;
    int frames = 0;
    int fps = 30;
};

bool ParseInt(std::string_view s, int& out, int min) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < min) return false;
    out = v;
    return true;
}

bool ParsePlatform(std::string_view s, RuntimePlatform& out) {
    if (s == "android")
        out = RuntimePlatform::Android;
    else if (s == "ios")
        out = RuntimePlatform::IPhonePlayer;
    else if (s == "windows")
        out = RuntimePlatform::WindowsPlayer;
    else if (s == "editor")
        out = RuntimePlatform::WindowsEditor;
    else
        return false;
    return true;
}

// 0: go on; 1: done (help); 2: bad option.
int Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 1;
        }
        bool takesValue = a == "--platform" || a == "--writable" || a == "--readonly" || a == "--resources" ||
                          a == "--frames" || a == "--fps";
        if (!takesValue) {
            std::fprintf(stderr, "gameclient: unknown option '%s'\n%s", argv[i], kUsage);
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "gameclient: option '%s' needs a value\n", argv[i]);
            return 2;
        }
        std::string_view v = argv[++i];
        bool ok = true;
        if (a == "--platform")
            ok = ParsePlatform(v, o.platform);
        else if (a == "--writable")
            ok = !v.empty(), o.writable = v;
        else if (a == "--readonly")
            ok = !v.empty(), o.readonly = v;
        else if (a == "--resources")
            ok = !v.empty(), o.resources = v;
        else if (a == "--frames")
            ok = ParseInt(v, o.frames, 1);
        else if (a == "--fps")
            ok = ParseInt(v, o.fps, 1);
        if (!ok) {
            std::fprintf(stderr, "gameclient: bad value '%s' for %s\n", argv[i], argv[i - 1]);
            return 2;
        }
    }
    if (o.readonly.empty()) o.readonly = o.resources;
    return 0;
}

}  // namespace

std::string DataFolderBeside(const std::string& writable) {
    std::filesystem::path w = std::filesystem::path(writable).lexically_normal();
    if (!w.has_filename()) w = w.parent_path();  // "dir/" names "dir"
    return (w.parent_path() / "gameclient_Data").string();
}

namespace {

// The whole client (engine, Lua state, every frame) runs on one thread with
// this stack. Scripts can recurse through C (string.gsub with a recursive
// callback, an export that calls back into Lua) until the interpreter's own
// stack limit refuses them; on LuaJIT that takes about 52 MiB of C stack for
// gsub alone, more than a default main thread has. The stack is reserved
// address space: only the pages used are ever touched.
constexpr size_t kClientStackBytes = size_t{256} << 20;

int RunClient(int argc, char** argv);

struct ClientRun {
    int argc;
    char** argv;
    int result;
};

int RunOnClientStack(int argc, char** argv) {
    ClientRun run{argc, argv, 1};
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kClientStackBytes) != 0 ||
        pthread_create(
            &thread, &attr,
            [](void* p) -> void* {
                auto* r = static_cast<ClientRun*>(p);
                r->result = RunClient(r->argc, r->argv);
                return nullptr;
            },
            &run) != 0) {
        std::fprintf(stderr, "gameclient: cannot start the client thread with a %zu MiB stack\n",
                     kClientStackBytes >> 20);
        return 1;
    }
    pthread_attr_destroy(&attr);
    pthread_join(thread, nullptr);
    return run.result;
}

}  // namespace

int main(int argc, char** argv) { return RunOnClientStack(argc, argv); }

namespace {

int RunClient(int argc, char** argv) {
    Options o;
    if (int r = Parse(argc, argv, o)) return r == 1 ? 0 : 2;

    Engine::Instance();
    Log::SetEchoToStdout(true);
    RegisterEngineComponents();
    Application::SetPlatform(o.platform);
    Application::SetPersistentDataPath(o.writable);
    Application::SetStreamingAssetsPath(o.readonly);
    // The application's own data folder sits beside the writable one, so that
    // what a Windows player writes next to it stays under the client's folders.
    Application::SetDataPath(DataFolderBeside(o.writable));
    Application::SetTargetFrameRate(o.fps);
    Resources::SetRoot(o.resources);
    // The start-up driver sets the frame rate from here when it wakes.
    GlobalPath::frameLimit = o.fps;
    InstallSystemServices();

    if (!SceneManager::LoadScene("Main")) {
        std::fprintf(stderr, "gameclient: cannot load the scene \"Main\" from %s\n",
                     SceneManager::GetScenesRoot().c_str());
        return 1;
    }
    // Every manager hangs off these; without them nothing can start.
    CCamera* holder = CCamera::getInstance();
    if (!holder) {
        std::fprintf(stderr, "gameclient: the scene \"Main\" has no CCamera holder\n");
        return 1;
    }
    if (auto missing = holder->MissingCameras(); !missing.empty()) {
        std::string names;
        for (const auto& n : missing) names += (names.empty() ? "\"" : ", \"") + n + "\"";
        std::fprintf(stderr, "gameclient: the scene \"Main\" lacks the camera object(s) %s\n", names.c_str());
        return 1;
    }
    Ref<GameObject> driver = GameObject::Create("gameclient");
    GameObject::DontDestroyOnLoad(driver);
    driver->AddComponent<FrameLogger>();

    int ran = Engine::Instance().Run(o.frames);
    Log::Info("gameclient: stopped after " + std::to_string(ran) + " frames");
    // Stopped by the frame count: the quit hooks still run (the network
    // thread stops), then every object goes, closing the Lua state.
    if (!Application::IsQuitting()) Application::Quit();
    Engine::Reset();
    return 0;
}

}  // namespace
