#pragma once
// Local notifications through the phone application's receiver class and
// its static "Register" (id, name, title, content, delay in seconds, repeat)
// and "Unregister" (id). A time already past today is scheduled for the
// same time tomorrow. ClearAll cancels every notification registered here.

#include <set>

#include "host/NativeBridge.h"
#include "system/platform/INotification.h"

class AndroidNotification : public INotification {
public:
    static constexpr const char* kReceiverClass = "com.example.localpush.AlarmReceiver";

    AndroidNotification();
    ~AndroidNotification() override;
    AndroidNotification(const AndroidNotification&) = delete;
    AndroidNotification& operator=(const AndroidNotification&) = delete;

    void Register(int32_t id, const std::optional<std::string>& name, const std::optional<std::string>& title,
                  const std::optional<std::string>& content, DateTime triggerTime, bool repeat) override;
    void Unregister(int32_t id) override;
    void ClearAll() override;
    void Dispose() override;

    // Seconds from the local now to the trigger time, truncated toward zero;
    // a time already past moves on by whole days.
    static int32_t DelaySeconds(DateTime now, DateTime triggerTime);

private:
    host::NativeHandle m_javaObj = 0;
    bool m_disposed = false;
    std::set<int32_t> m_registered;
};
