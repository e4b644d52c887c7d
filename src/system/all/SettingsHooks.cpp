/*
 * Routes core's script queries into the Lua state manager and installs the certificate handler. A
 * query answers an empty value when there is no manager to ask.
 */
#include "system/all/SettingsHooks.h"

#include "system/core/settings/ScriptQuery.h"
#include "system/lua/CLuaManager.h"
#include "system/net/CertHandler.h"

void InstallSettingsHooks() {
    ScriptQuery::SetHandler([](const std::string& name, const std::vector<script::Value>& args) -> script::Value {
        CLuaManager* lua = CLuaManager::getInstance();
        if (!lua) return {};
        // The bridge passes exactly one argument (none when not given).
        return lua->callFunctionByName(name, args.empty() ? script::Value() : args.front());
    });
    InstallCertHandler();
}
