/*
 * Registers the start-up component types with the engine's ComponentRegistry, each under its class
 * name.
 */
#include "system/core/startup/StartupComponents.h"

#include "engine/ComponentRegistry.h"
#include "system/core/startup/CCamera.h"
#include "system/core/startup/CDontDestroy.h"
#include "system/core/startup/CLogin.h"
#include "system/core/startup/CMainwork.h"
#include "system/core/startup/CUpdatework.h"
#include "system/core/startup/TimeManager.h"

void RegisterStartupComponents() {
    using engine::ComponentRegistry;
    // Type and text are separate arguments: renaming a class leaves its registered name unchanged
    // until the text is edited too.
    ComponentRegistry::Register<CCamera>("CCamera");
    ComponentRegistry::Register<CDontDestroy>("CDontDestroy");
    ComponentRegistry::Register<CMainwork>("CMainwork");
    ComponentRegistry::Register<CUpdatework>("CUpdatework");
    ComponentRegistry::Register<CLogin>("CLogin");
    ComponentRegistry::Register<TimeManager>("TimeManager");
}
