#pragma once
// Application-wide state: reported platform, data folders, frame rate,
// background running, quit with veto handlers, network reachability, pause.

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsPlayer, WindowsEditor };

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

const char* RuntimePlatformName(RuntimePlatform p);

class Application {
public:
    using QuitVeto = std::function<bool()>;  // false cancels the quit
    using HandlerId = uint64_t;

    static RuntimePlatform GetPlatform();
    static void SetPlatform(RuntimePlatform p);
    static bool IsEditor();
    static bool IsMobilePlatform();

    // Writable data folder (created when set).
    static const std::string& GetPersistentDataPath();
    static void SetPersistentDataPath(const std::string& dir);
    // Read-only shipped data folder.
    static const std::string& GetStreamingAssetsPath();
    static void SetStreamingAssetsPath(const std::string& dir);
    // The application's own data folder.
    static const std::string& GetDataPath();
    static void SetDataPath(const std::string& dir);
    // On Android the package's shipped files are named "<data>!assets/<file>";
    // this gives the file that name stands for (under the read-only folder).
    // Any other path, and every path on other platforms, comes back as it is.
    static std::string ResolvePackagePath(const std::string& path);

    static int GetTargetFrameRate();
    static void SetTargetFrameRate(int fps);  // <= 0: unpaced
    static bool GetRunInBackground();
    static void SetRunInBackground(bool run);

    static const std::string& GetVersion();
    static void SetVersion(const std::string& v);
    static const std::string& GetIdentifier();
    static void SetIdentifier(const std::string& id);
    static const std::string& GetProductName();
    static void SetProductName(const std::string& name);

    static NetworkReachability GetInternetReachability();
    static void SetInternetReachability(NetworkReachability r);

    // Asks every wantsToQuit handler; any false cancels. When the quit goes
    // ahead OnApplicationQuit reaches every live component and Engine::Run
    // stops after the current frame. Returns whether the quit goes ahead.
    static bool Quit();
    static bool IsQuitting();
    static HandlerId AddWantsToQuit(QuitVeto handler);
    static bool RemoveWantsToQuit(HandlerId id);

    // Ends the process at once with the status, skipping every orderly step
    // (any thread may call it). Tests put their own end in its place; null
    // puts the real one back. Returns the end set before (null for the real).
    using ProcessEnd = std::function<void(int)>;
    static void EndProcess(int status);
    static ProcessEnd SetProcessEnd(ProcessEnd end);

    // Delivers OnApplicationPause(paused) to every live component.
    static void SetPause(bool paused);
    static bool IsPaused();
    static bool IsFocused();
    static void SetFocus(bool focused);

    static void Reset();
};

}  // namespace engine
