/*
 * Registers two launcher components under their names, so it must run before a scene or view
 * template that names them is loaded.
 */
#include "system/launcher/LauncherComponents.h"

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "system/launcher/screens/CLoginTextureSetting.h"
#include "system/launcher/screens/UILoadProgress.h"

void RegisterLauncherComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UILoadProgress>("UILoadProgress");
    ComponentRegistry::Register<CLoginTextureSetting>("CLoginTextureSetting");
}
