/*
 * Keeps one lazily made manager that checks a script's reminder request and hands it to an Android
 * back end. Register turns the "HH:mm" text into a date and time through ParseTriggerTime and
 * forwards only requests that pass both of its checks. The other calls go straight to the same
 * back end, which lives as long as the manager.
 */
#include "system/platform/NotificationManager.h"

#include <stdexcept>

#include "system/core/util/UtilTime.h"
#include "system/platform/AndroidNotification.h"

std::unique_ptr<NotificationManager> NotificationManager::s_instance;

NotificationManager::NotificationManager() : m_notification(std::make_unique<AndroidNotification>()) {}

NotificationManager* NotificationManager::Instance() {
    if (!s_instance) s_instance.reset(new NotificationManager());
    return s_instance.get();
}

void NotificationManager::ResetForTests() { s_instance.reset(); }

std::optional<DateTime> NotificationManager::ParseTriggerTime(const std::string& text) {
    auto digit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    // The length test comes first, so the fixed indexes after it stay inside the text. Only the
    // form is tested here.
    if (text.size() != 5 || text[2] != ':' || !digit(0) || !digit(1) || !digit(3) || !digit(4)) return std::nullopt;
    const int hour = (text[0] - '0') * 10 + (text[1] - '0');
    const int minute = (text[3] - '0') * 10 + (text[4] - '0');
    const DateTime now = UtilTime::LocalNow();
    // "09:30" gives hour 0*10+9=9 and minute 3*10+0=30. The date is today's even when that time
    // has already passed.
    return DateTime::FromParts(now.Year(), now.Month(), now.Day(), hour, minute, 0);
}

void NotificationManager::Register(int32_t type, const std::optional<std::string>& title,
                                   const std::optional<std::string>& content, const std::string& triggerTime,
                                   bool repeat) {
    const std::optional<DateTime> at = ParseTriggerTime(triggerTime);
    if (!at) throw std::invalid_argument("triggerTime \"" + triggerTime + "\" is not a time of day HH:mm");
    if (!content || content->empty()) throw std::invalid_argument("content");
    // The content goes in twice, before and after the title; keep this argument order.
    m_notification->Register(type, content, title, content, *at, repeat);
}

void NotificationManager::Unregister(int32_t id) { m_notification->Unregister(id); }

void NotificationManager::ClearAll() { m_notification->ClearAll(); }

void NotificationManager::Dispose() { m_notification->Dispose(); }
