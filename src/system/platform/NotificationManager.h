#pragma once
// The scripts' local notifications: reminders at a time of day ("HH:mm"),
// forwarded to the Android back end. The restart path clears them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "system/platform/INotification.h"

class NotificationManager {
public:
    static NotificationManager* Instance();

    // Throws std::invalid_argument for a time not exactly "HH:mm" (24-hour),
    // then for empty content (message "content"); nothing is scheduled then.
    void Register(int32_t type, const std::optional<std::string>& title, const std::optional<std::string>& content,
                  const std::string& triggerTime, bool repeat);
    void Unregister(int32_t id);
    void ClearAll();
    void UpdateWhenLoginComplete() {}
    void Dispose();

    // Today's local date at the "HH:mm" time; none when the text is not in
    // that exact form.
    static std::optional<DateTime> ParseTriggerTime(const std::string& text);

    std::unique_ptr<INotification> m_notification;

    // A fresh manager and back end (tests).
    static void ResetForTests();

private:
    NotificationManager();
    static std::unique_ptr<NotificationManager> s_instance;
};
