#pragma once
// Android device services used by start-up: the phone grade, the screen
// resolution, the package version code and the available memory.

#include <cstdint>

class AndroidUtil {
public:
    // 1 (high), 2 (middle) or 3 (low), worked out once from the memory figures.
    static int32_t GetPhoneGrade();
    static void SetResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate);
    static int32_t GetVersionCode();
    static int64_t GetAvailableMemory();

    static int32_t versionCode;      // the package's version code
    static int64_t availableMemory;  // bytes, as the activity manager reports
    static void ResetForTests();

private:
    static int32_t s_grade;
};
