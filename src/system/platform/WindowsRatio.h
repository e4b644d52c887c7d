#pragma once
// Decides every request to quit the application on PC (the window's close
// included) and passes every key press and release to the scripts while no
// text field has the focus. Placed by the PC channel objects; its flags are
// shared by every instance.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"

class WindowsRatio : public engine::SwitchableComponent {
public:
    static bool isWantsToQuit;
    static bool InterceptShutdown;
    // The second channel's cloud mode, whose window may close while loading.
    static constexpr const char* kCloudChannel = "30410001";
    static constexpr int kKillDelayMs = 1500;

    // isWantsToQuit and the game's scripts have started.
    static bool IsWantsToQuit();
    static void SetIsWantsToQuit(bool value);

    // The game-hall channel's "open the link again", set by that channel;
    // asked on every refused quit while InterceptShutdown is set.
    static std::function<void()> ReconnectHall;

    // The quit-request handler: true lets the quit go on.
    static bool OnQuitApplication();
    // The quit dialog's buttons.
    static void OnExitSure(engine::Ref<engine::GameObject> button);
    static void OnExitCancel(engine::Ref<engine::GameObject> button);

    // The key pass of one frame (editor and Windows player only).
    static void PassKeys();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Stops a kill timer that is armed and puts the flags back (tests).
    static void ResetForTests();

private:
    static void StartKillTimer();
    engine::Application::HandlerId m_quitHandler = 0;
};
