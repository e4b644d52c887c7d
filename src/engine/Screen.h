#pragma once

#include "engine/Rect.h"

namespace engine {

enum class ScreenOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4
};

const char* ScreenOrientationName(ScreenOrientation o);

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 60;
};

// The screen (window) and the display. Values are settable so tests can play
// any device.
class Screen {
public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    static int GetWidth();
    static int GetHeight();
    static float GetDpi();
    static void SetDpi(float dpi);
    static int GetSleepTimeout();
    static void SetSleepTimeout(int timeout);
    static bool GetFullScreen();
    // Changes the window size; the display resolution stays.
    static void SetResolution(int width, int height, bool fullScreen, int refreshRate = 0);
    static int GetSetResolutionCount();
    // The display's own resolution.
    static Resolution GetCurrentResolution();
    static void SetCurrentResolution(Resolution r);
    // Area not covered by notches; the whole screen unless set.
    static Rect GetSafeArea();
    static void SetSafeArea(Rect r);
    // How the device is held; a phone starts in landscape left.
    static ScreenOrientation GetOrientation();
    static void SetOrientation(ScreenOrientation o);

    static void Reset();
};

}  // namespace engine
