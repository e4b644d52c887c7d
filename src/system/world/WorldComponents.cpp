/*
 * Registers the world's component types with the engine's ComponentRegistry, tying each C++ class
 * to a string name. Scenes and templates refer to components by these names, so the strings are
 * part of the data format: a changed literal no longer matches content that uses the old one.
 */
#include "system/world/WorldComponents.h"

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "system/world/CButtonVoice.h"
#include "system/world/CFollowAvatar.h"
#include "system/world/CLayerCtrl.h"
#include "system/world/CLookCamera.h"
#include "system/world/CLookWorldForward.h"
#include "system/world/CSHenBingSingle.h"
#include "system/world/CShenBing.h"
#include "system/world/CTower.h"
#include "system/world/CSoundPlayer.h"
#include "system/world/CamPathTween.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarBinder.h"
#include "system/world/CAvatarElementUpdate.h"
#include "system/world/CAvatarModel.h"
#include "system/world/CAvatarTab.h"
#include "system/world/CMoveMotion.h"
#include "system/world/SceneLightMapSetting.h"
#include "system/world/SkyboxPlayer.h"

// A new component needs its header included above and a line here. The literal is independent of
// the class name, so a class can be renamed in C++ while its string stays as it is.
void RegisterWorldComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<SceneLightMapSetting>("SceneLightMapSetting");
    ComponentRegistry::Register<SkyboxPlayer>("SkyboxPlayer");
    ComponentRegistry::Register<CSoundPlayer>("CSoundPlayer");
    ComponentRegistry::Register<CButtonVoice>("CButtonVoice");
    ComponentRegistry::Register<CamPathTween>("CamPathTween");
    ComponentRegistry::Register<CLookCamera>("CLookCamera");
    ComponentRegistry::Register<CLookWorldForward>("CLookWorldForward");
    ComponentRegistry::Register<CFollowAvatar>("CFollowAvatar");
    ComponentRegistry::Register<CShenBing>("CShenBing");
    // Spelled with a capital H, unlike CShenBing above. The string follows the class exactly, and
    // evening out the two spellings would register a different name.
    ComponentRegistry::Register<CSHenBingSingle>("CSHenBingSingle");
    ComponentRegistry::Register<CTower>("CTower");
    ComponentRegistry::Register<CLayerCtrl>("CLayerCtrl");
    ComponentRegistry::Register<CAvatar>("CAvatar");
    ComponentRegistry::Register<CAvatarBinder>("CAvatarBinder");
    ComponentRegistry::Register<CAvatarElementUpdate>("CAvatarElementUpdate");
    ComponentRegistry::Register<CMoveMotion>("CMoveMotion");
    ComponentRegistry::Register<CAvatarModel>("CAvatarModel");
    ComponentRegistry::Register<CAvatarTab>("CAvatarTab");
}
