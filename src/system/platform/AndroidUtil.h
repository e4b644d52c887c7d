#pragma once
// Android services through the bridge to the phone application (battery,
// memory figures, the package version code, a short toast) and thin
// wrappers of the engine's device values, plus the device grade that picks
// the design resolution at start-up. Failures of the bridge reach the caller,
// except in GetTotalMemory (logged, 0).

#include <cstdint>
#include <string>

#include "host/NativeBridge.h"

class AndroidUtil {
public:
    enum class PhoneGrade : int32_t { None = 0, Top = 1, Center = 2, Low = 3 };

    static void ToastText(const std::string& str);
    // level * 100 / scale of the battery extras; -1 when either is below 1.
    static int32_t GetBatteryLevel();
    // Bytes; 0 without the activity-manager service.
    static int64_t GetAvailableMemory();
    // Bytes of the application's own process (its total PSS); 0 when none.
    static int64_t GetCurProgressUsedMemory();
    // Bytes, from the first line of the kernel's memory table; 0 on failure.
    static int64_t GetTotalMemory();
    static void SetResolution(int32_t scaleWidth, int32_t scaleHeight, bool fullScene, int32_t frameRate);
    static int32_t GetVersionCode();
    static std::string GetDeviceUID();
    static std::string GetDeviceModel();
    static std::string GetDeviceName();
    static std::string GetOperatingSystem();
    static int32_t GetDeviceType();
    // 0 not reachable, 1 carrier data network, 2 local-area network.
    static int32_t GetNetworkReachability();
    // Worked out once from the engine's memory sizes.
    static PhoneGrade GetPhoneGrade();

    // The "kB" figure of a memory-table line ("MemTotal:  1000 kB") in bytes.
    static int64_t ParseMemInfoLine(const std::string& line);

    static void ResetForTests();

private:
    static host::NativeHandle MainActivity();
    static host::NativeHandle mCurrentActivity;
    static PhoneGrade mPhoneGrade;
};
