#pragma once
// The start-up driver of the first scene "Main": from the first frame to the
// moment the scripts run. A fixed chain of steps on the main thread; each
// either goes on at once or hands a completion callback to a service (the
// settings store, the platform SDK, the first-run unpacking, the hot update):
//   wake, start (log, persistent objects, settings), LoadFileFinish (point
//   10, folders, log switches, branch), InitSDK (point 20), CheckHotfix
//   (version check, unpacking), CopyFinish, hot-update reports, InitGame
//   (managers, Lua state, per-frame driver, point 40).
// Afterwards it serves the pause, quit and scene-loaded hooks and the Android
// design resolution.

#include <cstdint>

#include "engine/SwitchableComponent.h"
#include "script/Value.h"
#include "system/core/callbacks/HotfixError.h"

class CMainwork : public engine::SwitchableComponent {
public:
    static int32_t scaleWidth;
    static int32_t scaleHeight;

    // The driver of the current "Main" scene. When it is missing a driver is
    // added to the main camera's object as a task host only: it does not run
    // the start-up chain a second time.
    static CMainwork* getInstance();

    void CheckHotfix();
    static void SetDesignContentScale();

    // The chain's own steps (the services call them back).
    void LoadFileFinish();
    void InitSDK();
    void CopyFinish(const script::Value& param);
    void HotfixProgress(float progress, float speed, int64_t hasCount, int64_t totalCount);
    void HotfixError(::HotfixError error);
    void InitGame();

    // True for a driver made by getInstance, which serves as a task host.
    bool IsTaskHostOnly() const { return m_hostOnly; }

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnSceneLoaded(int level) override;

    // Class-start values of the statics (tests).
    static void ResetForTests();

private:
    static engine::Ref<CMainwork> m_instance;
    static bool s_creatingHost;
    bool m_hostOnly = false;
    // Counts the version-check steps reached, so InitSDK can tell whether
    // the SDK's report continued start-up inside Init.
    int m_checkHotfixCalls = 0;
    void NameTheSdkWait();
};
