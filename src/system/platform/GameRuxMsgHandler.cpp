/*
 * Embeds the game's window in a launcher window and ends the process once that window chain
 * breaks. The constructor does the embedding and then starts a thread that runs Watch; Release
 * sets a stop flag under the mutex, wakes the thread and joins it.
 */
#include "system/platform/GameRuxMsgHandler.h"

#include "engine/Application.h"
#include "system/core/log/DB.h"

GameRuxMsgHandler::GameRuxMsgHandler(uint64_t hWndNewParent, std::chrono::milliseconds pollInterval)
    : hWndParent(hWndNewParent), m_pollInterval(pollInterval) {
    if (hWndParent == 0) return;
    host::WindowSystem& ws = host::WindowSystem::Get();
    m_event = ws.CreateEvent(kEventName);
    hWnd = GetProcessWnd();
    if (hWnd != 0) {
        ws.ShowWindow(hWnd, SW_SHOWMINIMIZED);
        ws.SetParent(hWnd, hWndParent);
        host::WindowRect r;
        // A client area of 1280 by 720 puts the child at 0,0 with that size; if the query fails,
        // the window keeps its size.
        if (ws.GetClientRect(hWndParent, r)) ws.MoveWindow(hWnd, 0, 0, r.Right - r.Left, r.Bottom - r.Top, true);
    }
    m_thread = std::thread([this] { Watch(); });
}

GameRuxMsgHandler::~GameRuxMsgHandler() { Release(); }

host::WindowHandle GameRuxMsgHandler::GetProcessWnd() {
    host::WindowSystem& ws = host::WindowSystem::Get();
    const uint32_t own = ws.CurrentProcessId();
    host::WindowHandle found = 0;
    const bool walkedAll = ws.EnumWindows([&](host::WindowHandle h) {
        if (ws.GetParent(h) != 0) return true;
        uint32_t process = 0;
        ws.GetWindowThreadProcessId(h, &process);
        if (process != own) return true;
        found = h;
        // EnumWindows can also answer false on failure, so the cleared error code marks a
        // deliberate stop for the test below.
        ws.SetLastError(0);
        return false;
    });
    return !walkedAll && ws.GetLastError() == 0 ? found : 0;
}

void GameRuxMsgHandler::Watch() {
    host::WindowSystem& ws = host::WindowSystem::Get();
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // The window calls run unlocked, so Release can set the flag meanwhile.
        lock.unlock();
        const char* reason = nullptr;
        if (ws.GetWindowThreadProcessId(hWndParent, nullptr) == 0) {
            reason = "GetWindowThreadProcessId null";
        } else if (const host::WindowHandle p = ws.GetParent(hWndParent); p == 0) {
            reason = "pwnd GetParent null";
        } else if (ws.GetWindowThreadProcessId(p, nullptr) == 0) {
            reason = "pwnd GetWindowThreadProcessId null";
        }
        ++m_polls;
        if (reason) {
            DB::Log(reason);
            DB::Log("Application.Quit");
            // The launcher is gone: end at once, as no one can show a dialog.
            engine::Application::EndProcess(0);
            return;
        }
        lock.lock();
        // The predicate ends the wait at once on Release and ignores spurious wake-ups.
        m_wake.wait_for(lock, m_pollInterval, [this] { return m_stop; });
    }
}

void GameRuxMsgHandler::Release() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // A std::thread destroyed while joinable terminates the process, hence the join.
    if (m_thread.joinable()) m_thread.join();
}
