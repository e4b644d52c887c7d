#pragma once
// Fills the slots through which the helpers (core/util) reach the world
// view and the platform services: the scene manager's backup-exclusion call
// and the Android available memory. The floor height joins once the scene
// manager offers it.

void InstallUtilHooks();
