#include "system/platform/NotificationManager.h"

NotificationManager* NotificationManager::Instance() {
    static NotificationManager facade;
    return &facade;
}

void NotificationManager::ClearAll() { ++clearAllCount; }
