#pragma once
// Puts the game into the second channel's launcher window and ends the game
// when that window or its parent goes away. With a launcher window handle it
// announces itself through the named event "Global\WDClient", makes the
// game's own top-level window a minimised child filling the launcher
// window's client area, and starts a watcher thread; with 0 it does nothing.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "host/WindowSystem.h"

class GameRuxMsgHandler {
public:
    static constexpr const char* kEventName = "Global\\WDClient";
    static constexpr int32_t SW_SHOWMINIMIZED = host::WindowSystem::SW_SHOWMINIMIZED;

    explicit GameRuxMsgHandler(uint64_t hWndNewParent,
                               std::chrono::milliseconds pollInterval = std::chrono::milliseconds(100));
    ~GameRuxMsgHandler();
    GameRuxMsgHandler(const GameRuxMsgHandler&) = delete;
    GameRuxMsgHandler& operator=(const GameRuxMsgHandler&) = delete;

    // The first top-level window of this process without a parent; 0 for none.
    static host::WindowHandle GetProcessWnd();
    // Stops the watcher when one runs; safe to call again.
    void Release();

    bool Watching() const { return m_thread.joinable(); }
    // Polls the watcher has finished (tests).
    uint64_t Polls() const { return m_polls; }

    const host::WindowHandle hWndParent;
    host::WindowHandle hWnd = 0;

private:
    void Watch();

    std::chrono::milliseconds m_pollInterval;
    uint64_t m_event = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<uint64_t> m_polls{0};
    std::thread m_thread;
};
