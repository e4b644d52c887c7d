#pragma once
// The window system of machines without one: each message box is recorded
// and answers the button a test chose (1, OK, by default); windows and named
// events live in a table that tests fill and change (any thread may ask).

#include <map>
#include <mutex>
#include <vector>

#include "host/WindowSystem.h"

namespace host {

struct RecordedMessageBox {
    uint64_t owner = 0;
    std::u16string text;
    std::u16string caption;
    int32_t type = 0;
};

struct RecordedWindow {
    WindowHandle parent = 0;
    uint32_t thread = 0;
    uint32_t process = 0;
    WindowRect client;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t showState = 1;  // shown normally
    bool topLevel = true;   // in the enumeration's list
};

class RecordingWindowSystem : public WindowSystem {
public:
    static RecordingWindowSystem& Default();

    int32_t MessageBox(uint64_t owner, const std::u16string& text, const std::u16string& caption,
                       int32_t type) override;
    bool EnumWindows(const std::function<bool(WindowHandle)>& visit) override;
    WindowHandle GetParent(WindowHandle window) override;
    uint32_t GetWindowThreadProcessId(WindowHandle window, uint32_t* processId) override;
    bool ShowWindow(WindowHandle window, int32_t command) override;
    WindowHandle SetParent(WindowHandle child, WindowHandle parent) override;
    bool GetClientRect(WindowHandle window, WindowRect& rect) override;
    bool MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) override;
    uint64_t CreateEvent(const std::string& name) override;
    void SetLastError(uint32_t code) override;
    uint32_t GetLastError() override;
    uint32_t CurrentProcessId() override { return kOwnProcess; }

    // The process id the stand-in gives this process.
    static constexpr uint32_t kOwnProcess = 4242;

    // Tests: a window with that handle (replacing one of the same handle).
    void AddWindow(WindowHandle handle, RecordedWindow window);
    void DestroyWindow(WindowHandle handle);
    // A copy of the window; none when it does not exist.
    bool FindWindow(WindowHandle handle, RecordedWindow& out);
    // Named events created so far.
    std::vector<std::string> EventNames();

    int32_t answer = 1;
    std::vector<RecordedMessageBox> boxes;
    void Reset();

private:
    std::mutex m_mutex;
    std::map<WindowHandle, RecordedWindow> m_windows;
    std::map<std::string, uint64_t> m_events;
};

}  // namespace host
