#pragma once
// The PC window, as far as the quit path asks it.

class WindowsRatio {
public:
    // True while the window asks the user to confirm quitting.
    static bool IsWantsToQuit();
    static bool wantsToQuit;
};
