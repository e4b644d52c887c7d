#include "system/platform/WindowsRatio.h"

bool WindowsRatio::wantsToQuit = false;

bool WindowsRatio::IsWantsToQuit() { return wantsToQuit; }
