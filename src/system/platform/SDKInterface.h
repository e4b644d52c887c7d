#pragma once
// The bridge to the native SDK, as far as start-up asks it.

#include <string>

class SDKInterface {
public:
    // Whether push notifications are open: true unless the platform answers
    // exactly "false".
    static bool GetShieldPush();
    // The platform's answer to "GetPushOpen" (no native bridge here).
    static std::string pushOpenAnswer;
};
