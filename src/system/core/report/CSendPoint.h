#pragma once
// Start-up statistics points: each numbered point is reported once per device
// and installation to the server's "/zt/logClient/step". The mark is saved in
// the local settings before anything is sent; a point whose two attempts both
// fail at the network level is lost.

#include <cstdint>
#include <string>

#include "engine/Task.h"

class CSendPoint {
public:
    enum POINT_TYPE : int32_t {
        START_GAME = 10,
        INIT_SDK = 20,
        INIT_SDK_SUCC = 25,
        CHECK_HOTFIX = 30,
        CHECK_HOTFIX_START = 31,
        CHECK_HOTFIX_SUCC = 35,
        LUA_SUCC = 40,
    };

    static std::string m_deviceID;

    static void SendPointData(int32_t pStep);

    // The settings key that marks a point as sent from this device.
    static std::string MarkKey(int32_t pStep);

    // The sending task: up to `tries` GETs, the next one only after a
    // network-level failure (an HTTP error status counts as sent).
    static engine::Task SendTask(std::string url, int tries);
};
