#pragma once
// The PC window system: message boxes, the top-level windows with their
// parents, owning thread and process, client rectangles and show state, and
// named events. One serves the process; without an installed one the
// recording stand-in answers. Window queries may come from any thread.

#include <cstdint>
#include <functional>
#include <string>

namespace host {

// A window handle; 0 is none.
using WindowHandle = uint64_t;

struct WindowRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class WindowSystem {
public:
    static constexpr int32_t SW_SHOWMINIMIZED = 2;

    virtual ~WindowSystem() = default;

    static WindowSystem& Get();
    // Null puts the default back; returns the one installed before.
    static WindowSystem* Install(WindowSystem* system);

    // Texts are UTF-16, as the window system takes them.
    virtual int32_t MessageBox(uint64_t owner, const std::u16string& text, const std::u16string& caption,
                               int32_t type) = 0;

    // Calls visit for each top-level window until it answers false; false
    // when visit stopped the walk.
    virtual bool EnumWindows(const std::function<bool(WindowHandle)>& visit) = 0;
    // The parent window (0 for none or an unknown window).
    virtual WindowHandle GetParent(WindowHandle window) = 0;
    // The owning thread (0 for an unknown window); its process into processId.
    virtual uint32_t GetWindowThreadProcessId(WindowHandle window, uint32_t* processId) = 0;
    virtual bool ShowWindow(WindowHandle window, int32_t command) = 0;
    // The previous parent; 0 when either window is unknown.
    virtual WindowHandle SetParent(WindowHandle child, WindowHandle parent) = 0;
    virtual bool GetClientRect(WindowHandle window, WindowRect& rect) = 0;
    virtual bool MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) = 0;
    // A named auto-reset event, not signalled; the same name gives the same event.
    virtual uint64_t CreateEvent(const std::string& name) = 0;
    // The calling thread's last error.
    virtual void SetLastError(uint32_t code) = 0;
    virtual uint32_t GetLastError() = 0;
    // This process as the window system counts processes.
    virtual uint32_t CurrentProcessId() = 0;
};

}  // namespace host
