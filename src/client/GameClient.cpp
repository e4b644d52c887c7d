#include "client/GameClient.h"

#include <pthread.h>

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/CommandLine.h"
#include "engine/ComponentRegistry.h"
#include "engine/ConsoleLevels.h"
#include "engine/DebugDraw.h"
#include "engine/Engine.h"
#include "engine/LocalStore.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/SwitchableComponent.h"
#include "engine/Time.h"
#include "host/RecordingNativeBridge.h"
#include "system/all/BindCustom.h"
#include "system/all/ExportReference.h"
#include "system/core/log/StartupBacklog.h"
#include "system/core/scene/CCamera.h"
#include "system/core/settings/GlobalPath.h"
#include "system/lua/CLuaManager.h"
#include "system/startup/SystemServices.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIHeadless.h"
#include "toolkit/render/DeveloperOverlay.h"

#ifndef GAME_VERSION
#define GAME_VERSION "0.0.0"
#endif
#ifndef GAME_DEMO_DIR
#define GAME_DEMO_DIR "demo"
#endif

using namespace engine;
namespace fs = std::filesystem;

namespace gameclient {

namespace {

const char* const kUsage =
    "usage: gameclient [options] [GAME_DIR]\n"
    "  GAME_DIR          the game folder: scenes/Main.json, txt/data_game.json, luaScript/main.lua\n"
    "                    (same as --resources; default: the bundled demo)\n"
    "  --platform android|ios|windows|editor   reported platform (default android)\n"
    "  --writable DIR    writable data folder (default: $XDG_DATA_HOME/gameclient/<game>-<id>,\n"
    "                    else ~/.local/share/gameclient/<game>-<id>: one per game folder)\n"
    "  --readonly DIR    read-only shipped data folder (default: the game folder)\n"
    "  --resources DIR   the game folder\n"
    "  --frames N        stop after N frames (default: run until the scripts quit)\n"
    "  --fps N           target frame rate (default 30)\n"
    "  --log-level log|info|warning|error   least severe console entry shown (default info:\n"
    "                    the game's lines, information, warnings and errors; log: also the\n"
    "                    client's own start-up progress and device facts)\n"
    "  --network wifi|mobile|none      the network the device reports (default: the local store's\n"
    "                    \"network\" value, else wifi)\n"
    "  --color auto|always|never       colour on the console (default auto: on a terminal)\n"
    "  --native FILE     what the phone application's bridge answers, as JSON: \"answers\",\n"
    "                    \"fail\", \"missing\", \"noActivity\", \"battery\", \"versionCode\" and\n"
    "                    \"messages\" ([{\"object\", \"method\", \"text\", \"after\": seconds}]),\n"
    "                    \"replies\" (method -> messages sent each time it is called)\n"
    "  --click X,Y,FRAME press and release the mouse at screen pixel X,Y (from the bottom-left)\n"
    "                    once FRAME frames ran and a widget is under the point (waiting at most\n"
    "                    ten seconds of frames for one), through the UI's hit test (may be repeated)\n"
    "  --capture-ui FILE write what the UI camera draws as a PNG file when the run ends\n"
    "  --capture-debug FILE  run the developer drawing pass (grid boxes and such) and write\n"
    "                    it and the developer panels of the last frame as a PNG file when\n"
    "                    the run ends\n"
    "  --script-api FILE write the script API reference (Markdown) of this program's classes,\n"
    "                    a host's own among them, to FILE (- for the console), and exit\n"
    "  --keep-running    go on after the main script failed to load or main raised an error\n"
    "                    (default: such a run ends with status 3)\n"
    "  -- ARG...         everything after \"--\" is the game's own command line (the PC\n"
    "                    launchers' arguments, e.g. port9480 id=ab12 key=k1)\n"
    "  --version         print the version\n"
    "  --help            this text\n"
    "exit status: 0 clean run, 1 no usable scene \"Main\", 2 bad options, 3 the scripts reported errors\n";

// Logs "frame N" every 30 frames so a running client shows it is alive.
class FrameLogger : public SwitchableComponent {
public:
    void Update() override {
        int n = Time::GetFrameCount();
        if (n % 30 == 0) Log::Info("frame " + std::to_string(n));
    }
};

// Ends a headless run whose main script did not load or whose main raised an
// error: nothing is left to drive the game, so waiting would only hang.
class StartFailureStop : public SwitchableComponent {
public:
    void Update() override {
        if (m_said || !CLuaManager::StartFailed()) return;
        m_said = true;
        Log::Error("gameclient: the main script failed to start; ending the run (--keep-running goes on)");
        Application::Quit();
    }

private:
    bool m_said = false;
};

// The log's own mark for lines that are information, not an error (every
// DB.LogError line carries it after its date and level word). The console
// shows them as information, so --log-level warning hides them; the log file
// keeps them as they were logged.
constexpr std::string_view kInformationMark = "打印信息，不是报错：";

// Set once the client has said where it runs: from then until the game's
// main script starts, information is start-up's own progress (settings read,
// files written, managers made), which the console shows only with
// --log-level log. Warnings and errors of start-up show as always.
std::atomic<bool> g_startupIsDetail{false};

ConsoleLevels::Shown ConsoleLevelOf(LogType type, const std::string& message) {
    ConsoleLevels::Shown shown{type};
    if (type == LogType::Error || type == LogType::Warning) {
        const size_t at = message.find(kInformationMark);
        // The mark opens the text: after the date (19) and " -> Error: " (11).
        if (at != std::string::npos && at <= 40) shown.type = LogType::Log;
    }
    shown.detail = shown.type == LogType::Log && g_startupIsDetail.load() && !CLuaManager::GameScriptsStarted();
    return shown;
}

// Clicks asked for on the command line, queued on the headless UI driver
// once their frame has come and a widget is under the point. Views load on
// worker threads in real time, so on a slow machine the view a click aims at
// may not be on screen yet at its frame: the click waits for it, for at most
// ten seconds of frames, and then goes to whatever is there (with a warning).
struct TimedClick {
    float x = 0, y = 0;
    int frame = 0;
};
class ClickPlayer : public SwitchableComponent {
public:
    std::vector<TimedClick> clicks;
    int fps = 30;
    void Update() override {
        const int n = Time::GetFrameCount();
        for (size_t i = 0; i < clicks.size();) {
            const TimedClick& c = clicks[i];
            const bool due = n >= c.frame;
            const bool late = n >= c.frame + 10 * fps;
            if (!due || (!late && !toolkit::UICamera::IsOverUI(Vector2(c.x, c.y)))) {
                ++i;
                continue;
            }
            if (late)
                Log::Warning("gameclient: --click " + std::to_string(static_cast<int>(c.x)) + "," +
                             std::to_string(static_cast<int>(c.y)) + ": no widget under the point after " +
                             std::to_string(n - c.frame) + " frames; clicking anyway");
            toolkit::UIHeadless::Instance().Click(c.x, c.y);
            clicks.erase(clicks.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
};

struct Options {
    RuntimePlatform platform = RuntimePlatform::Android;
    std::string writable;
    std::string readonly;
    std::string resources = GAME_DEMO_DIR;
    int frames = 0;
    int fps = 30;
    LogType consoleLevel = LogType::Log;
    bool consoleDetail = false;  // start-up's own progress and device facts
    int colour = -1;             // -1 auto
    bool keepRunning = false;
    std::optional<NetworkReachability> network;
    std::string native;
    std::vector<TimedClick> clicks;
    std::string captureUi;
    std::string captureDebug;
    std::string scriptApi;
    std::vector<std::string> gameArgs;  // the program, then what follows "--"
};

// "X,Y,FRAME" with a frame of 1 or more.
bool ParseClick(std::string_view s, TimedClick& out) {
    float v[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const size_t comma = i < 2 ? s.find(',') : s.size();
        if (comma == std::string_view::npos) return false;
        const std::string_view part = s.substr(0, comma);
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v[i]);
        if (ec != std::errc() || p != part.data() + part.size()) return false;
        s = i < 2 ? s.substr(comma + 1) : std::string_view();
    }
    if (v[2] < 1 || v[2] != static_cast<float>(static_cast<int>(v[2]))) return false;
    out = {v[0], v[1], static_cast<int>(v[2])};
    return true;
}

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

bool ParseNetwork(std::string_view s, NetworkReachability& out) {
    if (s == "wifi")
        out = NetworkReachability::ReachableViaLocalAreaNetwork;
    else if (s == "mobile")
        out = NetworkReachability::ReachableViaCarrierDataNetwork;
    else if (s == "none")
        out = NetworkReachability::NotReachable;
    else
        return false;
    return true;
}

const char* NetworkName(NetworkReachability r) {
    switch (r) {
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "wifi";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "mobile";
        default:
            return "none";
    }
}

// The command line, else the local store's "network" (a device left on a
// mobile network between runs), else a local-area network.
NetworkReachability ChooseNetwork(const Options& o) {
    if (o.network) return *o.network;
    NetworkReachability r = NetworkReachability::ReachableViaLocalAreaNetwork;
    if (LocalStore::HasKey("network")) {
        const std::string v = LocalStore::GetString("network");
        if (!ParseNetwork(v, r))
            Log::Warning("gameclient: the local store's \"network\" is '" + v + "', not wifi, mobile or none: wifi");
    }
    return r;
}

bool ParseLevel(std::string_view s, LogType& out, bool& detail) {
    detail = s == "log";
    if (s == "log" || s == "info")
        out = LogType::Log;
    else if (s == "warning")
        out = LogType::Warning;
    else if (s == "error")
        out = LogType::Error;
    else
        return false;
    return true;
}

bool ParseColour(std::string_view s, int& out) {
    if (s == "auto")
        out = -1;
    else if (s == "always")
        out = 1;
    else if (s == "never")
        out = 0;
    else
        return false;
    return true;
}

// 0: go on; 1: done (help, version); 2: bad option.
int Parse(int argc, char** argv, Options& o) {
    bool haveGame = false;
    o.gameArgs.assign(1, argc > 0 ? argv[0] : "gameclient");
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--") {
            o.gameArgs.insert(o.gameArgs.end(), argv + i + 1, argv + argc);
            break;
        }
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 1;
        }
        if (a == "--version") {
            std::printf("gameclient %s\n", Version());
            return 1;
        }
        if (a == "--keep-running") {
            o.keepRunning = true;
            continue;
        }
        if (!a.empty() && a[0] != '-') {
            if (haveGame) {
                std::fprintf(stderr, "gameclient: one game folder only ('%s')\n%s", argv[i], kUsage);
                return 2;
            }
            haveGame = true;
            o.resources = a;
            continue;
        }
        bool takesValue = a == "--platform" || a == "--writable" || a == "--readonly" || a == "--resources" ||
                          a == "--frames" || a == "--fps" || a == "--log-level" || a == "--color" || a == "--network" ||
                          a == "--native" || a == "--click" || a == "--capture-ui" || a == "--capture-debug" ||
                          a == "--script-api";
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
            ok = !v.empty(), o.resources = v, haveGame = true;
        else if (a == "--frames")
            ok = ParseInt(v, o.frames, 1);
        else if (a == "--fps")
            ok = ParseInt(v, o.fps, 1);
        else if (a == "--log-level")
            ok = ParseLevel(v, o.consoleLevel, o.consoleDetail);
        else if (a == "--color")
            ok = ParseColour(v, o.colour);
        else if (a == "--network")
            ok = ParseNetwork(v, o.network.emplace());
        else if (a == "--native")
            ok = !v.empty(), o.native = v;
        else if (a == "--click") {
            TimedClick c;
            ok = ParseClick(v, c);
            if (ok) o.clicks.push_back(c);
        } else if (a == "--capture-ui")
            ok = !v.empty(), o.captureUi = v;
        else if (a == "--capture-debug")
            ok = !v.empty(), o.captureDebug = v;
        else if (a == "--script-api")
            ok = !v.empty(), o.scriptApi = v;
        if (!ok) {
            std::fprintf(stderr, "gameclient: bad value '%s' for %s\n", argv[i], argv[i - 1]);
            return 2;
        }
    }
    if (o.readonly.empty()) o.readonly = o.resources;
    if (o.writable.empty()) o.writable = DefaultWritableFolder(o.resources);
    // The folders become file:// addresses for bundle loads, which need
    // absolute paths.
    std::error_code ec;
    for (std::string* dir : {&o.writable, &o.readonly, &o.resources}) {
        fs::path abs = fs::absolute(*dir, ec);
        if (!ec) *dir = abs.lexically_normal().string();
    }
    return 0;
}

std::string DataFolderBeside(const std::string& writable) {
    fs::path w = fs::path(writable).lexically_normal();
    if (!w.has_filename()) w = w.parent_path();  // "dir/" names "dir"
    return (w.parent_path() / "gameclient_Data").string();
}

}  // namespace

const char* Version() { return GAME_VERSION; }

std::string UserDataHome() {
    // The XDG rule: $XDG_DATA_HOME when it is an absolute path, else
    // ~/.local/share.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return x;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return (fs::path(home) / ".local" / "share").string();
    return {};
}

std::string DefaultWritableFolder(const std::string& gameFolder) {
    std::error_code ec;
    fs::path abs = fs::weakly_canonical(fs::absolute(gameFolder, ec), ec);
    if (ec) abs = fs::path(gameFolder).lexically_normal();
    std::string key = abs.string();
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    // FNV-1a: stable across builds, so a game keeps its folder.
    uint32_t h = 2166136261u;
    for (unsigned char c : key) h = (h ^ c) * 16777619u;
    std::string name = fs::path(key).filename().string();
    if (name.empty()) name = "game";
    char id[9];
    std::snprintf(id, sizeof id, "%08x", h);
    // Saves live with the user, never beside the game: a run from inside the
    // game folder must not write into what ships.
    const std::string home = UserDataHome();
    const fs::path base = home.empty() ? fs::path("gamedata") : fs::path(home) / "gameclient";
    return (base / (name + "-" + id)).string();
}

namespace {

// The whole client (engine, Lua state, every frame) runs on one thread with
// this stack. Scripts can recurse through C (string.gsub with a recursive
// callback, an export that calls back into Lua) until the interpreter's own
// stack limit refuses them; on LuaJIT that takes about 52 MiB of C stack for
// gsub alone, more than a default main thread has. The stack is reserved
// address space: only the pages used are ever touched.
constexpr size_t kClientStackBytes = size_t{256} << 20;

int RunClientHere(int argc, char** argv);

// The script API reference of this program's export list: the client's
// classes and those a host program added before RunClient.
int WriteScriptApi(const std::string& path) {
    Engine::Instance();
    const std::string text = ExportReference::Generate(BindCustom::GetBindList());
    Engine::Reset();
    if (path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return kExitOk;
    }
    if (!AtomicFile::Write(path, text)) {
        std::fprintf(stderr, "gameclient: cannot write the script API reference to %s\n", path.c_str());
        return kExitBadOptions;
    }
    return kExitOk;
}

struct ClientRun {
    int argc;
    char** argv;
    int result;
};

}  // namespace

int RunClient(int argc, char** argv) {
    ClientRun run{argc, argv, kExitNoScene};
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kClientStackBytes) != 0 ||
        pthread_create(
            &thread, &attr,
            [](void* p) -> void* {
                auto* r = static_cast<ClientRun*>(p);
                r->result = RunClientHere(r->argc, r->argv);
                return nullptr;
            },
            &run) != 0) {
        std::fprintf(stderr, "gameclient: cannot start the client thread with a %zu MiB stack\n",
                     kClientStackBytes >> 20);
        return kExitNoScene;
    }
    pthread_attr_destroy(&attr);
    pthread_join(thread, nullptr);
    return run.result;
}

namespace {

int RunClientHere(int argc, char** argv) {
    Options o;
    if (int r = Parse(argc, argv, o)) return r == 1 ? kExitOk : kExitBadOptions;
    if (!o.scriptApi.empty()) return WriteScriptApi(o.scriptApi);

    Engine::Instance();
    Log::SetEchoToStdout(true);
    const bool colour = o.colour >= 0 ? o.colour == 1 : (::isatty(STDOUT_FILENO) && !std::getenv("NO_COLOR"));
    Log::SetConsoleStyle(true, colour);
    Log::SetConsoleLevel(o.consoleLevel);
    Log::SetConsoleDetail(o.consoleDetail);
    ConsoleLevels::SetRule(&ConsoleLevelOf);
    RegisterEngineComponents();
    Application::SetPlatform(o.platform);
    Application::SetPersistentDataPath(o.writable);
    Application::SetStreamingAssetsPath(o.readonly);
    // The application's own data folder sits beside the writable one, so that
    // what a Windows player writes next to it stays under the client's folders.
    Application::SetDataPath(DataFolderBeside(o.writable));
    Application::SetTargetFrameRate(o.fps);
    CommandLine::SetArgs(o.gameArgs);
    Resources::SetRoot(o.resources);
    // The start-up driver sets the frame rate from here when it wakes.
    GlobalPath::frameLimit = o.fps;
    // From here every line reaches the log file, also those before its writer starts.
    StartupBacklog::Begin();
    InstallSystemServices();
    if (!o.native.empty()) {
        std::ifstream in(o.native, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string why = "cannot read the file";
        if (!in || !host::RecordingNativeBridge::Default().Configure(text.str(), &why)) {
            std::fprintf(stderr, "gameclient: --native %s: %s\n", o.native.c_str(), why.c_str());
            return kExitBadOptions;
        }
    }
    const NetworkReachability network = ChooseNetwork(o);
    Application::SetInternetReachability(network);
    Log::Info("gameclient " + std::string(Version()) + ": game folder " + o.resources + ", writable folder " +
              o.writable + ", network " + NetworkName(network));
    g_startupIsDetail = true;

    if (!SceneManager::LoadScene("Main")) {
        std::fprintf(stderr, "gameclient: cannot load the scene \"Main\" from %s\n",
                     SceneManager::GetScenesRoot().c_str());
        return kExitNoScene;
    }
    // Every manager hangs off these; without them nothing can start.
    CCamera* holder = CCamera::getInstance();
    if (!holder) {
        std::fprintf(stderr, "gameclient: the scene \"Main\" has no CCamera holder\n");
        return kExitNoScene;
    }
    if (auto missing = holder->MissingCameras(); !missing.empty()) {
        std::string names;
        for (const auto& n : missing) names += (names.empty() ? "\"" : ", \"") + n + "\"";
        std::fprintf(stderr, "gameclient: the scene \"Main\" lacks the camera object(s) %s\n", names.c_str());
        return kExitNoScene;
    }
    Ref<GameObject> driver = GameObject::Create("gameclient");
    GameObject::DontDestroyOnLoad(driver);
    driver->AddComponent<FrameLogger>();
    if (!o.keepRunning) driver->AddComponent<StartFailureStop>();
    if (!o.clicks.empty()) {
        auto player = driver->AddComponent<ClickPlayer>();
        player->clicks = o.clicks;
        player->fps = o.fps;
    }

    // Developer drawing runs in the editor; a capture wants it on any platform.
    if (!o.captureDebug.empty()) DebugDraw::SetForcedOn(true);
    CLuaManager::ResetScriptErrorCount();
    int ran = Engine::Instance().Run(o.frames);
    Log::Info("gameclient: stopped after " + std::to_string(ran) + " frames");
    if (!o.captureUi.empty() && toolkit::UIHeadless::Capture(o.captureUi))
        Log::Info("gameclient: UI picture written to " + o.captureUi);
    if (!o.captureDebug.empty() && toolkit::DeveloperOverlay::Capture(o.captureDebug))
        Log::Info("gameclient: developer picture written to " + o.captureDebug);
    // Stopped by the frame count: the quit hooks still run (the network
    // thread stops), then every object goes, closing the Lua state.
    if (!Application::IsQuitting()) Application::Quit();
    Engine::Reset();
    if (int errors = CLuaManager::ScriptErrorCount()) {
        std::fprintf(stderr, "gameclient: the scripts reported %d error(s); see the log\n", errors);
        return kExitScriptErrors;
    }
    return kExitOk;
}

}  // namespace

}  // namespace gameclient
