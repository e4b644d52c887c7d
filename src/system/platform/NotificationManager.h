#pragma once
// The local-notification facade; the Android back end clears nothing.

class NotificationManager {
public:
    static NotificationManager* Instance();
    void ClearAll();
    int clearAllCount = 0;

private:
    NotificationManager() = default;
};
