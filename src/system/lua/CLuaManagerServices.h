#pragma once
// What the Lua state manager reaches in subsystems built after it: the export
// list gathered in src/system/all and the launcher screens. The top of the
// system implements and installs it at start.

#include <string>

#include "script/BindList.h"
#include "engine/Service.h"

class CLuaManagerServices : public engine::Service<CLuaManagerServices> {
public:
    static constexpr const char* kServiceName = "CLuaManagerServices";

    virtual script::BindList GetBindList() = 0;             // BindCustom::GetBindList
    virtual bool IsCanHotfix() = 0;                         // CHotfixManagerNew::isCanHotfix
    virtual void SetTransTxt(const std::string& text) = 0;  // CLoginManager::getInstance()->SetTransTxt
    // CLoginManager::ShowAlertUIError(text, button text, no callback).
    virtual void ShowAlertUIError(const std::string& text, const std::string& button) = 0;
};
