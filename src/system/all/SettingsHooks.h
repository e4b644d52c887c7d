#pragma once
// Fills the slots through which core's settings, statistics points and log
// reach later subsystems: script queries go to CLuaManager::callFunctionByName,
// and the system's own web requests carry a CertHandler. Also the export list
// entries of these core classes.

#include "script/BindList.h"

void InstallSettingsHooks();
script::BindList SettingsBindList();
