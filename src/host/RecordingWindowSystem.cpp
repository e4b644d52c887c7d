/*
 * Answers window queries and changes from a table of made-up windows keyed by handle, with a
 * second table for named events; one mutex guards both. Message boxes go into a list outside that
 * mutex. The last error is kept per thread and stays until that thread sets another, so a
 * successful call does not clear it.
 */
#include "host/RecordingWindowSystem.h"

namespace host {

namespace {
thread_local uint32_t t_lastError = 0;
constexpr uint32_t kInvalidWindowHandle = 1400;
}  // namespace

RecordingWindowSystem& RecordingWindowSystem::Default() {
    static RecordingWindowSystem system;
    return system;
}

int32_t RecordingWindowSystem::MessageBox(uint64_t owner, const std::u16string& text, const std::u16string& caption,
                                          int32_t type) {
    boxes.push_back({owner, text, caption, type});
    return answer;
}

bool RecordingWindowSystem::EnumWindows(const std::function<bool(WindowHandle)>& visit) {
    // Handles are copied so the lock is released before the first visit: the mutex is not
    // recursive, and a callback asking for a parent would lock it twice. The walk runs in
    // ascending handle order, and a window destroyed during it is still visited.
    std::vector<WindowHandle> list;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [h, w] : m_windows)
            if (w.topLevel) list.push_back(h);
    }
    // The callback may call back into the window system.
    for (WindowHandle h : list)
        if (!visit(h)) return false;
    return true;
}

WindowHandle RecordingWindowSystem::GetParent(WindowHandle window) {
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.find(window);
    if (it == m_windows.end()) {
        t_lastError = kInvalidWindowHandle;
        return 0;
    }
    // Destroying a window leaves its children's parent field alone, so the parent is looked up
    // again. If window 5 has parent 9 and 9 is destroyed, the answer is 0, with no error set.
    return m_windows.count(it->second.parent) ? it->second.parent : 0;
}

uint32_t RecordingWindowSystem::GetWindowThreadProcessId(WindowHandle window, uint32_t* processId) {
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.find(window);
    if (it == m_windows.end()) {
        t_lastError = kInvalidWindowHandle;
        return 0;
    }
    // May be null when only the thread is wanted; for an unknown window it is left unwritten.
    if (processId) *processId = it->second.process;
    return it->second.thread;
}

bool RecordingWindowSystem::ShowWindow(WindowHandle window, int32_t command) {
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.find(window);
    if (it == m_windows.end()) return false;
    it->second.showState = command;
    return true;
}

WindowHandle RecordingWindowSystem::SetParent(WindowHandle child, WindowHandle parent) {
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.find(child);
    if (it == m_windows.end() || (parent != 0 && !m_windows.count(parent))) {
        t_lastError = kInvalidWindowHandle;
        return 0;
    }
    // A child without a parent also gives 0, like a failure; setting the last error to 0 before
    // the call tells the two apart.
    const WindowHandle before = it->second.parent;
    it->second.parent = parent;
    return before;
}

bool RecordingWindowSystem::GetClientRect(WindowHandle window, WindowRect& rect) {
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.find(window);
    if (it == m_windows.end()) return false;
    rect = it->second.client;
    return true;
}

bool RecordingWindowSystem::MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, bool) {
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.find(window);
    if (it == m_windows.end()) return false;
    it->second.x = x;
    it->second.y = y;
    it->second.width = width;
    it->second.height = height;
    return true;
}

uint64_t RecordingWindowSystem::CreateEvent(const std::string& name) {
    std::lock_guard lock(m_mutex);
    // emplace keeps an existing entry, so a known name returns its old id. A new name gets the
    // count plus one: 1 for the first, 2 for the second. Ids stay unique because events are only
    // ever cleared together.
    auto [it, added] = m_events.emplace(name, m_events.size() + 1);
    return it->second;
}

void RecordingWindowSystem::SetLastError(uint32_t code) { t_lastError = code; }
uint32_t RecordingWindowSystem::GetLastError() { return t_lastError; }

void RecordingWindowSystem::AddWindow(WindowHandle handle, RecordedWindow window) {
    std::lock_guard lock(m_mutex);
    m_windows[handle] = window;
}

void RecordingWindowSystem::DestroyWindow(WindowHandle handle) {
    std::lock_guard lock(m_mutex);
    m_windows.erase(handle);
}

bool RecordingWindowSystem::FindWindow(WindowHandle handle, RecordedWindow& out) {
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.find(handle);
    if (it == m_windows.end()) return false;
    out = it->second;
    return true;
}

std::vector<std::string> RecordingWindowSystem::EventNames() {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    for (const auto& [name, id] : m_events) names.push_back(name);
    return names;
}

void RecordingWindowSystem::Reset() {
    answer = 1;
    boxes.clear();
    // Event ids start again at 1 after this, while the last error of each thread is left as it
    // was.
    std::lock_guard lock(m_mutex);
    m_windows.clear();
    m_events.clear();
}

}  // namespace host
