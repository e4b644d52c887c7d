#pragma once
// Fills the slots through which core's settings, statistics points and log
// reach later subsystems: script queries go to CLuaManager::callFunctionByName,
// and the system's own web requests carry a CertHandler.

void InstallSettingsHooks();
