/*
 * Keeps a plain pointer to the installed window system, which its installer must keep alive, and
 * otherwise uses the recording one.
 */
#include "host/WindowSystem.h"

#include "host/RecordingWindowSystem.h"

namespace host {

namespace {
WindowSystem* g_installed = nullptr;
}  // namespace

WindowSystem& WindowSystem::Get() {
    if (g_installed) return *g_installed;
    return RecordingWindowSystem::Default();
}

WindowSystem* WindowSystem::Install(WindowSystem* system) {
    WindowSystem* before = g_installed;
    g_installed = system;
    return before;
}

}  // namespace host
