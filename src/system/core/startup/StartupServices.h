#pragma once
// What the start-up driver, the per-frame driver and the restart path reach
// in subsystems built after core (buffer pools, network monitor, Lua state
// manager, world view, effects, UI, launcher screens, platform SDK). Core
// cannot include them, so each later subsystem (or src/system/all) fills
// these slots when the system starts.
//
// An empty slot is skipped. Where start-up waits for a completion that the
// missing service would have given, the least form is given at once: the
// first-run unpacking completes, the hot update reports "nothing to do", the
// SDK reports success. So core alone still reaches InitGame.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "script/Value.h"
#include "system/core/callbacks/CallbackTypes.h"

class StartupServices {
public:
    // A kept manager's per-frame operation; a source takes (creating when
    // missing) the manager through its instance getter and returns its tick.
    using Tick = std::function<void()>;
    using TickSource = std::function<Tick()>;

    // A manager known by its class name: its instance getter (creates it when
    // missing) and the clearing of its static instance field.
    struct Manager {
        std::function<void()> getInstance;
        std::function<void()> clearInstance;
    };

    // --- buffers and network (subsystem 3) ---
    std::function<void()> initBufferPool;    // CByteBufferPool::getInstance()->initPool()
    std::function<void()> releaseNetMonitor;  // CNetMonitor::Release when its instance is alive
    TickSource netMonitorTick;                // CNetMonitor::onUpdate

    // --- Lua (subsystem 2) ---
    std::function<void(const std::string&)> initLua;  // CLuaManager::getInstance()->initLua
    TickSource luaTick;                               // CLuaManager::onUpdate
    std::function<void()> destroyScriptHost;          // the binding layer's host object
    std::function<void()> collectGarbage;             // the full collection of the restart

    // --- world view (subsystem 7) ---
    TickSource avatarManagerTick;  // CAvatarManager::onUpdate
    TickSource playerStepTick;     // CPlayerStep::onUpdate
    TickSource sceneManagerTick;   // CSceneManager::onUpdate
    std::function<void()> sceneLoaded;  // CSceneManager::onSceInitialized

    // --- platform (subsystem 9) ---
    std::function<bool()> getShieldPush;        // SDKInterface::GetShieldPush
    std::function<void()> ensureSdkCallback;    // ZebSDKCallback::getInstance
    std::function<void()> initSdk;              // ZebSDKInterface::Instance->Init
    std::function<bool()> sdkInitialised;       // the SDK already initialised in this process
    std::function<void()> backPressed;          // ZebSDKCallback::getInstance()->OnBackPressed
    std::function<int32_t()> phoneGrade;        // AndroidUtil::GetPhoneGrade
    std::function<void(int32_t, int32_t, bool, int32_t)> setResolution;  // AndroidUtil::SetResolution
    std::function<bool()> isWantsToQuit;        // WindowsRatio::IsWantsToQuit
    std::function<void()> clearNotifications;   // NotificationManager::Instance->ClearAll

    // --- launcher (subsystem 6) ---
    std::function<void(const EVENT_ELEMENT&, const script::Value&)> startCopy;   // CCopyStreamingToLocal
    std::function<void(const EVENT_ELEMENT&, const script::Value&)> checkUnzip;  // CUnzipStreamingAssets
    std::function<void(const EVENT_ELEMENT_HOTFIX_PROGRESS&, const EVENT_ELEMENT_HOTFIX_ERROR&)> beginHotfix;
    std::function<bool()> loadSliderExists;
    std::function<bool(const std::string&)> createLoadSlider;
    std::function<void()> loadSliderLoopTexture;
    std::function<void(const std::string&)> loadSliderTips;
    std::function<void(float)> loadSliderProgress;  // UILoadProgress::updateProgress
    std::function<void()> closeLoadSlider;

    // --- managers by class name (InitGame creates, the restart clears) ---
    std::map<std::string, Manager> managers;

    static StartupServices& Get();
    // Empties every slot (tests).
    static void Reset();

    // Helpers that skip an empty slot.
    void GetManager(const std::string& name) const;
    void ClearManager(const std::string& name) const;
    static Tick Take(const TickSource& source);
};
