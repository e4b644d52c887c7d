/*
 * Binds the tool components to string keys in the engine's registry, each key spelled like its
 * class. Code that knows a component only by its name, such as CMonUIManager's lookup through
 * ComponentRegistry::Find, relies on such a registration having run first.
 */
#include "system/tools/ToolsComponents.h"

#include "engine/ComponentRegistry.h"
#include "system/tools/AndroidUtilGUI.h"
#include "system/tools/BossTransformSetting.h"
#include "system/tools/GameProfiler.h"
#include "system/tools/GizmosMap.h"
#include "system/tools/SceneGridDrawer.h"
#include "system/tools/ToolAvatarEditor.h"
#include "system/tools/iosUtilGUI.h"

void RegisterToolsComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<GameProfiler>("GameProfiler");
    ComponentRegistry::Register<SceneGridDrawer>("SceneGridDrawer");
    ComponentRegistry::Register<GizmosMap>("GizmosMap");
    ComponentRegistry::Register<AndroidUtilGUI>("AndroidUtilGUI");
    ComponentRegistry::Register<iosUtilGUI>("iosUtilGUI");
    ComponentRegistry::Register<BossTransformSetting>("BossTransformSetting");
    ComponentRegistry::Register<ToolAvatarEditor>("ToolAvatarEditor");
}
