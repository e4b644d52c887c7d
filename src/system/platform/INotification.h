#pragma once
// A local-notification back end: reminders the phone shows at a local date
// and time, also when the game is not running.

#include <cstdint>
#include <optional>
#include <string>

#include "system/core/util/DateTime.h"

class INotification {
public:
    virtual ~INotification() = default;
    virtual void Register(int32_t id, const std::optional<std::string>& name, const std::optional<std::string>& title,
                          const std::optional<std::string>& content, DateTime triggerTime, bool repeat) = 0;
    virtual void Unregister(int32_t id) = 0;
    virtual void ClearAll() = 0;
    virtual void Dispose() = 0;
};
