#include "system/platform/AndroidUtil.h"

#include "engine/DeviceFacts.h"
#include "engine/Screen.h"

int32_t AndroidUtil::versionCode = 1;
int64_t AndroidUtil::availableMemory = 0;
int32_t AndroidUtil::s_grade = 0;

void AndroidUtil::ResetForTests() {
    versionCode = 1;
    availableMemory = 0;
    s_grade = 0;
}

int32_t AndroidUtil::GetPhoneGrade() {
    if (s_grade != 0) return s_grade;
    const int mem = engine::DeviceFacts::GetSystemMemorySize();
    const int gfx = engine::DeviceFacts::GetGraphicsMemorySize();
    if (mem >= 6144 && gfx >= 2048)
        s_grade = 1;
    else if (mem > 4095 || gfx >= 1024)
        s_grade = 2;
    else
        s_grade = 3;
    return s_grade;
}

void AndroidUtil::SetResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) {
    engine::Screen::SetResolution(width, height, fullScreen, refreshRate);
}

int32_t AndroidUtil::GetVersionCode() { return versionCode; }

int64_t AndroidUtil::GetAvailableMemory() { return availableMemory; }
