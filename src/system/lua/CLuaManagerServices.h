#pragma once
// What the Lua state manager reaches in subsystems built after it: the export
// list gathered in src/system/all and the launcher screens. Filled when the
// system starts (src/system/all); an empty slot is skipped.

#include "script/BindList.h"

#include <functional>
#include <string>

struct CLuaManagerServices {
    // BindCustom::GetBindList.
    std::function<script::BindList()> bindList;
    // CHotfixManagerNew::isCanHotfix.
    std::function<bool()> isCanHotfix;
    // CLoginManager::getInstance()->SetTransTxt.
    std::function<void(const std::string&)> setTransTxt;
    // CLoginManager::ShowAlertUIError(text, button text, no callback).
    std::function<void(const std::string& text, const std::string& button)> showAlertUIError;

    static CLuaManagerServices& Get();
    static void Reset();
};
