#include "system/world/WorldComponents.h"

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarBinder.h"
#include "system/world/CAvatarElementUpdate.h"
#include "system/world/CMoveMotion.h"
#include "system/world/SceneLightMapSetting.h"
#include "system/world/SkyboxPlayer.h"

void RegisterWorldComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<SceneLightMapSetting>("SceneLightMapSetting");
    ComponentRegistry::Register<SkyboxPlayer>("SkyboxPlayer");
    ComponentRegistry::Register<CAvatar>("CAvatar");
    ComponentRegistry::Register<CAvatarBinder>("CAvatarBinder");
    ComponentRegistry::Register<CAvatarElementUpdate>("CAvatarElementUpdate");
    ComponentRegistry::Register<CMoveMotion>("CMoveMotion");
}
