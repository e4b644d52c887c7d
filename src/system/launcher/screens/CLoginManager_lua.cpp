/*
 * Binds the launcher's alerts and the transition view's manager to Lua.
 */
#include "script/Class.h"
#include "system/launcher/screens/CLoginManager.h"

void RegisterCLoginManager(lua_State* L) {
    using M = CLoginManager;
    using C = CLoginManager::ClickCallback;
    // The defaults let a script leave out the last callback; with no cancel callback ShowAlertUI
    // hides the Cancel button.
    script::Class<M>(L, "CLoginManager")
        .Constructor<>()
        .StaticMethod("getInstance", &M::getInstance)
        .Method("Destroy", &M::Destroy)
        .Method("ShowAlertUI", &M::ShowAlertUI, script::Defaults(C{}))
        .Method("ShowAlertUIError", &M::ShowAlertUIError, script::Defaults(C{}))
        .Method("ShowWinExitUI", &M::ShowWinExitUI)
        .StaticField("ui_name", &M::ui_name);
}
