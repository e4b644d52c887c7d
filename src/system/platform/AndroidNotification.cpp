/*
 * Schedules and cancels local notifications through static calls on the Java receiver class.
 * Register turns the trigger time into a delay and records the id, and ClearAll later walks those
 * ids. After Dispose the calls do nothing.
 */
#include "system/platform/AndroidNotification.h"

#include "system/core/util/UtilTime.h"

AndroidNotification::AndroidNotification() : m_javaObj(host::NativeBridge::Get().NewObject(kReceiverClass)) {}

AndroidNotification::~AndroidNotification() { Dispose(); }

int32_t AndroidNotification::DelaySeconds(DateTime now, DateTime triggerTime) {
    // A trigger one hour past gives -3600, and one added day makes it 82800. Less than a second
    // past truncates to 0 and fires without the extra day.
    int64_t delay = (triggerTime.Ticks() - now.Ticks()) / DateTime::TicksPerSecond;
    while (delay < 0) delay += UtilTime::ONE_DAY_SECONDS;
    return static_cast<int32_t>(delay);
}

void AndroidNotification::Register(int32_t id, const std::optional<std::string>& name,
                                   const std::optional<std::string>& title, const std::optional<std::string>& content,
                                   DateTime triggerTime, bool repeat) {
    if (m_disposed) return;
    const int32_t delay = DelaySeconds(UtilTime::LocalNow(), triggerTime);
    host::NativeBridge::Get().CallStatic(
        kReceiverClass, "Register", {id, name.value_or(""), title.value_or(""), content.value_or(""), delay, repeat});
    // Recorded only after the bridge call returns; a set keeps an id registered twice as one
    // entry.
    m_registered.insert(id);
}

void AndroidNotification::Unregister(int32_t id) {
    if (m_disposed) return;
    host::NativeBridge::Get().CallStatic(kReceiverClass, "Unregister", {id});
    m_registered.erase(id);
}

void AndroidNotification::ClearAll() {
    if (m_disposed) return;
    // Copy: Unregister edits the set.
    const std::set<int32_t> ids = m_registered;
    for (int32_t id : ids) Unregister(id);
}

void AndroidNotification::Dispose() {
    if (m_disposed) return;
    // Set first, so the destructor's call after an explicit Dispose does not release the handle
    // twice.
    m_disposed = true;
    if (m_javaObj != 0) host::NativeBridge::Get().Release(m_javaObj);
    m_javaObj = 0;
}
