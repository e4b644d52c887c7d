#pragma once
// The link to the running phone application: methods of its main activity
// and static methods of its own classes called by name, the device facts the
// application's services answer, and its UI thread. Failures of a call are
// thrown (NativeCallError, NativeMethodMissing) and reach the caller.
//
// One bridge serves the process; without an installed one a recording
// bridge answers (headless runs and tests configure it).

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace host {

using NativeArg = std::variant<int32_t, bool, std::string>;
using NativeArgs = std::vector<NativeArg>;
// A handle on a native object; 0 is none.
using NativeHandle = uint64_t;

class NativeCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The class or method named does not exist on the native side.
class NativeMethodMissing : public NativeCallError {
public:
    using NativeCallError::NativeCallError;
};

struct BatteryExtras {
    int32_t level = 0;  // the extras' defaults when absent
    int32_t scale = 0;
};

struct NativeProcess {
    std::string processName;
    int32_t pid = 0;
    int32_t totalPssKiB = 0;
};

class NativeBridge {
public:
    virtual ~NativeBridge() = default;

    // The bridge in use (the recording one unless another was installed).
    static NativeBridge& Get();
    // Null puts the default back. Returns the one installed before (null
    // for the default).
    static NativeBridge* Install(NativeBridge* bridge);

    // Handles: every one taken must be given back with Release.
    virtual NativeHandle MainActivity() = 0;
    virtual NativeHandle NewObject(const std::string& className) = 0;
    virtual void Release(NativeHandle handle) = 0;
    // A method of the object by name; its text result, none for void.
    virtual std::optional<std::string> Call(NativeHandle target, const std::string& method, const NativeArgs& args) = 0;
    virtual std::optional<std::string> CallStatic(const std::string& className, const std::string& method,
                                                  const NativeArgs& args) = 0;

    // Device facts the application's services give.
    virtual BatteryExtras StickyBatteryExtras() = 0;
    // False when the activity-manager service is missing.
    virtual bool HasActivityManager() = 0;
    virtual int64_t AvailableMemoryBytes() = 0;
    virtual std::vector<NativeProcess> RunningAppProcesses() = 0;
    virtual std::string PackageName() = 0;
    virtual int32_t PackageVersionCode(const std::string& packageName) = 0;
    // The memory table the kernel gives ("/proc/meminfo" on Linux).
    virtual std::string MemInfoPath() = 0;

    // Runs fn on the application's UI thread (not the caller's).
    virtual void RunOnUiThread(std::function<void()> fn) = 0;
    // The toast calls of the UI thread: a short toast with the text.
    virtual void ShowShortToast(const std::string& text) = 0;

    // Thread-safe: the native side's message to a scene object, delivered
    // by name (GameObject::SendMessage with the text) on the main thread
    // between frames.
    static void SendMessage(const std::string& object, const std::string& method, const std::string& text);
};

}  // namespace host
