/*
 * Holds a simulated window and display in one state object that the getters read and the setters
 * write. The window starts at 1280x720 and follows the display until SetResolution sizes it; after
 * that the two are independent. Reset puts everything back to the defaults.
 */
#include "engine/Screen.h"

namespace engine {

namespace {
struct ScreenState {
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    int width = 1280, height = 720;
    float dpi = 320.0f;
    int sleepTimeout = Screen::SystemSetting;
    bool fullScreen = true;
    int setCount = 0;
    Resolution display{1280, 720, 60};
    bool safeSet = false;
    Rect safe;
};
ScreenState g;
}  // namespace

int Screen::GetWidth() { return g.width; }
int Screen::GetHeight() { return g.height; }
float Screen::GetDpi() { return g.dpi; }
void Screen::SetDpi(float dpi) { g.dpi = dpi; }
int Screen::GetSleepTimeout() { return g.sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) { g.sleepTimeout = timeout; }
bool Screen::GetFullScreen() { return g.fullScreen; }

void Screen::SetResolution(int width, int height, bool fullScreen, int /*refreshRate*/) {
    // A refused size changes nothing, not even the full-screen flag or the count.
    if (width <= 0 || height <= 0) return;
    g.width = width;
    g.height = height;
    g.fullScreen = fullScreen;
    // Counts accepted calls, also when the size stays the same. Once above zero it stops
    // SetCurrentResolution from resizing the window: after a call with 800x600, a 1920x1080
    // display leaves the window at 800x600.
    ++g.setCount;
}

int Screen::GetSetResolutionCount() { return g.setCount; }
Resolution Screen::GetCurrentResolution() { return g.display; }

void Screen::SetCurrentResolution(Resolution r) {
    g.display = r;
    // A device whose window was never sized fills its display.
    if (g.setCount == 0) {
        g.width = r.width;
        g.height = r.height;
    }
}

// Until SetSafeArea is called the area is worked out from the window on each read, so an 800x600
// window gives (0, 0, 800, 600). Once set, it no longer follows the window.
Rect Screen::GetSafeArea() {
    return g.safeSet ? g.safe : Rect(0, 0, static_cast<float>(g.width), static_cast<float>(g.height));
}

void Screen::SetSafeArea(Rect r) {
    g.safe = r;
    g.safeSet = true;
}

ScreenOrientation Screen::GetOrientation() { return g.orientation; }
void Screen::SetOrientation(ScreenOrientation o) { g.orientation = o; }

const char* ScreenOrientationName(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait:
            return "Portrait";
        case ScreenOrientation::PortraitUpsideDown:
            return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft:
            return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight:
            return "LandscapeRight";
        // Shares the fallback below with values outside the enum.
        case ScreenOrientation::Unknown:
            break;
    }
    return "Unknown";
}

void Screen::Reset() { g = ScreenState{}; }

}  // namespace engine
