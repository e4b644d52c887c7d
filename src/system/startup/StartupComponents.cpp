/*
 * Enters the client's component types in the engine's registry under text names, so that scenes
 * and view templates can ask for them by name. Start-up, platform and debugging types are listed
 * here one by one, while the larger areas bring their own register functions, called at the end.
 * It has to run before anything looks one of these names up.
 */
#include "system/startup/StartupComponents.h"

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "system/assets/CLoader/CPoolManagerLooker.h"
#include "system/assets/CSceneDepend.h"
#include "system/core/log/ErrorDisplay.h"
#include "system/core/log/ShowDebugInPhone.h"
#include "system/core/scene/CCamera.h"
#include "system/core/scene/CDontDestroy.h"
#include "system/core/scene/DriverHost.h"
#include "system/core/scheduler/TimeManager.h"
#include "system/launcher/LauncherComponents.h"
#include "system/platform/CPressRecVoice.h"
#include "system/platform/CVoiceSignAnim.h"
#include "system/platform/GameRuxChannelAPI.h"
#include "system/platform/GameRuxEngineChannelAPI.h"
#include "system/platform/IOSRect.h"
#include "system/platform/PCChannalAPI.h"
#include "system/platform/PCChannalBase.h"
#include "system/platform/SDKInterface.h"
#include "system/platform/WindowsRatio.h"
#include "system/platform/ZebSDKCallback.h"
#include "system/startup/CLogin.h"
#include "system/startup/CMainwork.h"
#include "system/startup/CUpdatework.h"
#include "system/tools/ToolsComponents.h"
#include "system/ui/events/EventComponents.h"
#include "system/ui/text/TextServices.h"
#include "system/ui/widgets/WidgetComponents.h"
#include "system/world/WorldComponents.h"
#include "system/effects/EffectsComponents.h"
#include "toolkit/ToolkitComponents.h"

void RegisterStartupComponents() {
    using engine::ComponentRegistry;
    // The string is the lookup key and repeats the class name letter for letter, also in odd
    // spellings such as "PCChannalBase". Changing a string breaks whatever still names the
    // component by the old text.
    ComponentRegistry::Register<CCamera>("CCamera");
    ComponentRegistry::Register<CDontDestroy>("CDontDestroy");
    ComponentRegistry::Register<CMainwork>("CMainwork");
    // CMainwork::InitGame adds this one by its C++ type; the entry here makes it available by name
    // as well.
    ComponentRegistry::Register<CUpdatework>("CUpdatework");
    ComponentRegistry::Register<CLogin>("CLogin");
    ComponentRegistry::Register<TimeManager>("TimeManager");
    // The debugging panels and the loading bar's progress live on scene and
    // view objects that a build chooses.
    ComponentRegistry::Register<ShowDebugInPhone>("ShowDebugInPhone");
    ComponentRegistry::Register<ErrorDisplay>("ErrorDisplay");
    ComponentRegistry::Register<ZebSDKCallback>("ZebSDKCallback");
    ComponentRegistry::Register<SDKInterface>("SDKInterface");
    ComponentRegistry::Register<IOSRect>("IOSRect");
    ComponentRegistry::Register<WindowsRatio>("WindowsRatio");
    ComponentRegistry::Register<CPressRecVoice>("CPressRecVoice");
    ComponentRegistry::Register<CVoiceSignAnim>("CVoiceSignAnim");
    // The base is registered beside PCChannalAPI under a key of its own, so either name can be
    // asked for.
    ComponentRegistry::Register<PCChannalBase>("PCChannalBase");
    ComponentRegistry::Register<PCChannalAPI>("PCChannalAPI");
    ComponentRegistry::Register<GameRuxChannelAPI>("GameRuxChannelAPI");
    ComponentRegistry::Register<GameRuxEngineChannelAPI>("GameRuxEngineChannelAPI");
    // From here on the keys are chosen by the called functions, so a component missing from the
    // list above has to be sought there. A new type belonging to one of these areas goes into that
    // area's function.
    RegisterLauncherComponents();
    // This class and the next register themselves through a static function of their own.
    CSceneDepend::Register();
    CLoader::CPoolManagerLooker::Register();
    // View templates name the toolkit's widgets by type.
    toolkit::RegisterToolkitComponents();
    RegisterTextComponents();
    RegisterWidgetComponents();
    RegisterEventComponents();
    RegisterWorldComponents();
    RegisterEffectsComponents();
    RegisterToolsComponents();
}
