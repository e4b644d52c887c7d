#pragma once
// The bridge of machines without the phone application (headless runs and
// tests): every call is recorded; each method answers what it was told
// (nothing by default), fails, or is missing; device facts are values set
// here, except the kernel's memory table, which is the machine's own. The UI
// thread is a thread of its own per posted run, finished before RunOnUiThread
// returns, so a test reads its effects at once.

#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "host/NativeBridge.h"

namespace host {

struct NativeCall {
    std::string target;  // "activity", a class name, or "new " + class name for an instance
    std::string method;
    NativeArgs args;
};

struct NativeToast {
    std::string text;
    std::thread::id thread;
};

class RecordingNativeBridge : public NativeBridge {
public:
    // The default bridge.
    static RecordingNativeBridge& Default();

    // What a method answers: name is the method for the main activity,
    // "<class>.<method>" for a class or its instances.
    void Answer(const std::string& name, std::optional<std::string> text);
    void Fail(const std::string& name, const std::string& message);
    void Missing(const std::string& name);
    void MissingClass(const std::string& className);
    // No main activity at all (a PC machine).
    bool noActivity = false;

    BatteryExtras battery;
    bool activityManager = true;
    int64_t availableMemory = 0;
    std::vector<NativeProcess> processes;
    std::string packageName = "com.example.gameclient";
    int32_t versionCode = 1;
    std::string memInfoPath = "/proc/meminfo";

    std::vector<NativeCall> Calls() const;
    // The calls made of one method (as named for Answer).
    std::vector<NativeCall> CallsOf(const std::string& name) const;
    std::vector<NativeToast> Toasts() const;
    int LiveHandles() const;
    // Forgets every record and setting.
    void Reset();

    // Settings from a JSON object (a headless run's file): "answers" (method
    // -> text or null), "fail" (method -> message), "missing" (methods),
    // "missingClasses", "noActivity", "battery" ({"level", "scale"}),
    // "availableMemory", "versionCode", and "messages" ([{"object", "method",
    // "text", "after"}]: each sent by name once "after" seconds of real time
    // have passed and its object exists), and "replies" (method -> such
    // messages without "after", sent each time the method is called, the
    // way the SDK answers a login). False, with the reason, when the
    // text is not such an object; nothing is applied then.
    bool Configure(const std::string& jsonText, std::string* error);

    NativeHandle MainActivity() override;
    NativeHandle NewObject(const std::string& className) override;
    void Release(NativeHandle handle) override;
    std::optional<std::string> Call(NativeHandle target, const std::string& method, const NativeArgs& args) override;
    std::optional<std::string> CallStatic(const std::string& className, const std::string& method,
                                          const NativeArgs& args) override;
    BatteryExtras StickyBatteryExtras() override { return battery; }
    bool HasActivityManager() override { return activityManager; }
    int64_t AvailableMemoryBytes() override { return availableMemory; }
    std::vector<NativeProcess> RunningAppProcesses() override { return processes; }
    std::string PackageName() override { return packageName; }
    int32_t PackageVersionCode(const std::string& package) override;
    std::string MemInfoPath() override { return memInfoPath; }
    void RunOnUiThread(std::function<void()> fn) override;
    void ShowShortToast(const std::string& text) override;

private:
    struct Outcome {
        enum Kind { Answer, Fail, Missing } kind = Answer;
        std::optional<std::string> text;
    };
    std::optional<std::string> Invoke(const std::string& target, const std::string& name, const std::string& method,
                                      const NativeArgs& args);
    NativeHandle Take(const std::string& what);

    mutable std::mutex m_mutex;
    std::map<std::string, Outcome> m_outcomes;
    std::set<std::string> m_missingClasses;
    std::map<NativeHandle, std::string> m_live;  // handle -> "activity" or class name
    NativeHandle m_next = 1;
    std::vector<NativeCall> m_calls;
    std::vector<NativeToast> m_toasts;
    struct Scheduled {
        std::string object, method, text;
        double due = 0;  // real time since start-up
    };
    std::vector<Scheduled> m_scheduled;
    std::map<std::string, std::vector<Scheduled>> m_replies;
    uint64_t m_poller = 0;
    bool m_resetListening = false;
    void DeliverDue();
};

}  // namespace host
