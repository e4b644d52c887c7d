/*
 * Brings the process-wide state of whichever layers are present back to a starting point. The
 * includes at the top probe for one header per layer and define a SYSTEMSTATE_ macro for it; Clear
 * uses the same macros to compile the matching resets. Clear first drops handles in the restart's
 * order, which is why layers alternate there, and then handles the remaining statics grouped by
 * layer. SystemState calls it at construction and destruction, and SystemHarness ties that to a
 * test fixture.
 */
#pragma once
// The system's process-wide state for one test: every singleton and static
// handle the restart path clears, the layers' caches and settings, and the
// toolkit's input statics, cleared in one place when a test starts and again
// when it ends (so what they held is gone before the harness's leak check).
//
// Header-only: a test program sees the headers of the layers it links and
// no others, so each part below is compiled exactly where that layer is.
// SystemHarness is the engine harness with this state; a fixture that stands
// on the system derives from it instead of resetting globals itself.

#if __has_include("toolkit/input/UICamera.h")
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIClickSound.h"
#include "toolkit/layout/UIViewRoot.h"
// Defined only when the probed header is found, and tested again in Clear. The one probe stands
// for the whole layer, so the other headers in the block must be reachable whenever it is.
#define SYSTEMSTATE_TOOLKIT 1
#endif
#if __has_include("system/core/settings/GameData.h")
#include "system/core/log/DB.h"
#include "system/core/report/CSendPoint.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/settings/ServerConfig.h"
// A reset added to Clear needs its header in the block of the same layer, or programs that link
// fewer layers stop compiling.
#define SYSTEMSTATE_CORE 1
#endif
#if __has_include("system/lua/CLuaManager.h")
#include "system/lua/CLuaManager.h"
#define SYSTEMSTATE_LUA 1
#endif
#if __has_include("system/net/CNetMonitor.h")
#include "system/net/CByteBufferPool.h"
#include "system/net/CNetMonitor.h"
#define SYSTEMSTATE_NET 1
#endif
#if __has_include("system/assets/CLoaderManager.h")
#include "system/assets/CAssetLoaderManager.h"
#include "system/assets/CDefaultAssetManager.h"
#include "system/assets/CDependenceManager.h"
#include "system/assets/CLoader/CLoadBlur.h"
#include "system/assets/CLoader/CLoaderManager.h"
#include "system/assets/CLoader/CLoaderPath.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoader/CPoolManagerLooker.h"
#include "system/assets/CLoader/DependencyTable.h"
#include "system/assets/CLoader/FilePresence.h"
#include "system/assets/CLoaderManager.h"
#define SYSTEMSTATE_ASSETS 1
#endif
#if __has_include("system/ui/CMonUIManager.h")
#include "system/ui/CMonUIManager.h"
#include "system/ui/capture/CScreenTool.h"
#include "system/ui/input/CJoySystem.h"
#include "system/ui/input/CJoySystemTween.h"
#include "system/ui/input/COnClick.h"
#include "system/ui/text/CBadWordChecker.h"
#include "system/ui/text/DefaultEmojiProvider.h"
#define SYSTEMSTATE_UI 1
#endif
#if __has_include("system/launcher/subpackage/CSubPackageManager.h")
#include "system/launcher/hotfix/CHotfixManagerNew.h"
#include "system/launcher/screens/CLoadSlider.h"
#include "system/launcher/screens/CLoginManager.h"
#include "system/launcher/screens/UILoadProgress.h"
#include "system/launcher/subpackage/CSubPackageManager.h"
#include "system/launcher/unpack/CCopyStreamingToLocal.h"
#include "system/launcher/unpack/CUnzipStreamingAssets.h"
#define SYSTEMSTATE_LAUNCHER 1
#endif
#if __has_include("system/world/CAvatarManager.h")
#include "system/world/CAPathFindPath.h"
#include "system/world/CAPathGrid.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CMovePath.h"
#include "system/world/CMovieManager.h"
#include "system/world/CPlayerStep.h"
#include "system/world/CRayCastManager.h"
#include "system/world/InputMotion.h"
#include "system/world/CSceneManager.h"
#include "system/world/CLookCamera.h"
#include "system/world/CSoundsManager.h"
#include "system/world/CamCtrl.h"
#define SYSTEMSTATE_WORLD 1
#endif
#if __has_include("system/effects/CBattleManager.h")
#include "system/effects/CBattleManager.h"
#include "system/effects/CEfxManager.h"
#include "system/effects/CGray.h"
#include "system/effects/IMGE_Bloom.h"
#define SYSTEMSTATE_EFFECTS 1
#endif
#if __has_include("system/platform/ZebSDKCallback.h")
#include "host/RecordingNativeBridge.h"
#include "host/RecordingWindowSystem.h"
#include "system/platform/AndroidUtil.h"
#include "system/platform/CVoiceManager.h"
#include "system/platform/NotificationManager.h"
#include "system/platform/SDKInfo.h"
#include "system/platform/SDKInterface.h"
#include "system/platform/SDKPlatform.h"
#include "system/platform/WindowsRatio.h"
#include "system/platform/ZebSDKCallback.h"
// This part also uses the host's recording classes, so a program that sees the platform layer
// needs the host headers as well.
#define SYSTEMSTATE_PLATFORM 1
#endif
#if __has_include("system/tools/GameProfiler.h")
#include "system/tools/GameProfiler.h"
#include "system/tools/ToolAvatarEditor.h"
#define SYSTEMSTATE_TOOLS 1
#endif
#if __has_include("system/startup/CMainwork.h")
#include "system/startup/CMainwork.h"
#define SYSTEMSTATE_STARTUP 1
#endif

#include "support/EngineHarness.h"

namespace support {

// Holds no data; its lifetime just brackets a test with two calls of Clear. Since the state
// belongs to the process, a second object created during a test would wipe what the first one's
// test had set up.
class SystemState {
public:
    SystemState() { Clear(); }
    ~SystemState() { Clear(); }
    SystemState(const SystemState&) = delete;
    SystemState& operator=(const SystemState&) = delete;

    // What a fresh process starts with, in the restart's order.
    static void Clear() {
#ifdef SYSTEMSTATE_NET
        // Release is called only while the monitor still has a game object; the handle itself is
        // dropped in either case. With no monitor the first check fails and nothing is called.
        if (CNetMonitor::g_instance && CNetMonitor::g_instance->GetGameObject()) CNetMonitor::g_instance->Release();
        CNetMonitor::g_instance.reset();
#endif
#ifdef SYSTEMSTATE_UI
        CMonUIManager::g_instance.reset();
#endif
#ifdef SYSTEMSTATE_LUA
        CLuaManager::g_instance.reset();
#endif
#ifdef SYSTEMSTATE_WORLD
        CAvatarManager::g_instance.reset();
#endif
#ifdef SYSTEMSTATE_EFFECTS
        CBattleManager::g_instance.reset();
        // A static separate from the manager's handle, so dropping the manager does not empty it.
        CBattleManager::sceneUIContent.reset();
#endif
#ifdef SYSTEMSTATE_WORLD
        // The world layer comes up several times in this half. Merging its blocks would change the
        // order in which the handles are dropped.
        CPlayerStep::g_instance.reset();
        CSoundsManager::g_instance.reset();
#endif
#ifdef SYSTEMSTATE_UI
        CBadWordChecker::g_instance.reset();
#endif
#ifdef SYSTEMSTATE_PLATFORM
        ZebSDKCallback::ClearInstance();
#endif
#ifdef SYSTEMSTATE_EFFECTS
        CEfxManager::g_instance.reset();
#endif
#ifdef SYSTEMSTATE_WORLD
        CSceneManager::g_instance.reset();
#endif
#ifdef SYSTEMSTATE_UI
        CJoySystem::g_instance.reset();
#endif
#ifdef SYSTEMSTATE_WORLD
        CMovePath::g_instance.reset();
#endif
#ifdef SYSTEMSTATE_UI
        COnClick::g_Instance.reset();
#endif
#ifdef SYSTEMSTATE_WORLD
        CRayCastManager::g_instance.reset();
        CamCtrl::g_instance.reset();
#endif
#ifdef SYSTEMSTATE_EFFECTS
        CGray::g_instance.reset();
        IMGE_Bloom::_instance.reset();
#endif
#ifdef SYSTEMSTATE_NET
        CByteBufferPool::ClearInstance();
#endif
#ifdef SYSTEMSTATE_LAUNCHER
        // Only this launcher handle belongs to the restart's sequence; the layer's other state
        // follows in the second half.
        CSubPackageManager::m_instance.reset();
#endif
#ifdef SYSTEMSTATE_ASSETS
        CDefaultAssetManager::m_instance.reset();
        // Not the same class as CLoader::CLoaderManager, which has its own handle and is dropped
        // further down. Both resets are needed.
        CLoaderManager::m_instance.reset();
#endif
        // Beyond the restart: state a fresh process starts without.
#ifdef SYSTEMSTATE_TOOLKIT
        toolkit::UICamera::ToggleNotify(true);
        toolkit::UICamera::hoveredObject.reset();
        toolkit::UICamera::SetSelectedObject(nullptr);
        // Takes out a player that a test installed, so the next test does not call into it.
        toolkit::UIClickSound::SetPlayer(nullptr);
        toolkit::UIClickSound::ClearHistory();
#endif
#ifdef SYSTEMSTATE_CORE
        GameData::ResetForTests();
        GlobalPath::ResetForTests();
        DB::ResetForTests();
        ServerConfig::ResetForTests();
        // Emptied directly, as the id is a static string that would otherwise carry over to the
        // next test.
        CSendPoint::m_deviceID.clear();
#endif
#ifdef SYSTEMSTATE_ASSETS
        CAssetLoaderManager::m_instance.reset();
        // A static call that needs no instance, so it works although the handle has just been
        // dropped.
        CAssetLoaderManager::ClearProbeAnswers();
        CDependenceManager::g_instance.reset();
        CLoader::CLoaderManager::m_instance.reset();
        CLoader::CPoolManagerLooker::mInstance.reset();
        CLoader::CPoolManager::ResetForTests();
        CLoader::CLoaderPath::ResetForTests();
        // The table, the file presence and the blur cache are cleared through static calls,
        // whether or not a loader manager was ever created.
        CLoader::DependencyTable::ClearCache();
        CLoader::FilePresence::Clear();
        CLoader::CLoadBlur::ClearCache();
#endif
#ifdef SYSTEMSTATE_WORLD
        CAPathGrid::g_Instance.reset();
        CAPathFindPath::g_instance.reset();
        // The grid is a static next to the path finder's instance and has to be dropped on its
        // own. It is also distinct from the CAPathGrid handle above.
        CAPathFindPath::grid.reset();
        CMovieManager::g_instance.reset();
        // The manager's handle went in the first half; this static handle is not part of that
        // object and would outlive it.
        CSoundsManager::mLight.reset();
        CLookCamera::mMainDisToCamera = 0;
        InputMotion::ResetState();
#endif
#ifdef SYSTEMSTATE_UI
        CJoySystemTween::mInstance.reset();
        CScreenTool::_instance.reset();
        DefaultEmojiProvider::ResetForTests();
#endif
#ifdef SYSTEMSTATE_LAUNCHER
        CHotfixManagerNew::ResetForTests();
        CCopyStreamingToLocal::m_instance.reset();
        CUnzipStreamingAssets::m_instance.reset();
        CLoginManager::m_instance.reset();
        // This name and INTERVAL below are given values instead of being emptied. If their
        // starting values change in the classes, change them here too, or tests keep running with
        // the old ones.
        CLoginManager::ui_name = "ui_trans";
        CLoadSlider::g_instance.reset();
        UILoadProgress::INTERVAL = 1.5f;
#endif
#ifdef SYSTEMSTATE_PLATFORM
        SDKPlatform::ResetForTests();
        SDKInterface::ResetForTests();
        SDKInfo::ResetForTests();
        AndroidUtil::ResetForTests();
        NotificationManager::ResetForTests();
        WindowsRatio::ResetForTests();
        CVoiceManager::ResetForTests();
        // The two recorders are reset in place through Default(), after the SDK classes, so
        // whatever those resets might send to them comes before this point.
        host::RecordingNativeBridge::Default().Reset();
        host::RecordingWindowSystem::Default().Reset();
#endif
#ifdef SYSTEMSTATE_TOOLS
        GameProfiler::ResetForTests();
        ToolAvatarEditor::Instance = nullptr;
#endif
#ifdef SYSTEMSTATE_STARTUP
        CMainwork::ResetForTests();
#endif
    }
};

// The engine harness with the system's state fresh per test; the state is
// cleared again after the test's teardown, before the leak check.
class SystemHarness : public EngineHarness {
protected:
    // As a member it is built after the EngineHarness base and destroyed before it, so both Clears
    // run while the base exists. Members of a derived fixture are built later and destroyed
    // earlier, so the handles they hold are gone before the final Clear.
    SystemState system;
};

}  // namespace support
