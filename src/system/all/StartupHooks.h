#pragma once
// Fills the slots through which start-up, the per-frame driver and the
// restart path (core) reach the buffer pools, the network monitor, the Lua
// state manager, the world view, effects, the launcher screens and the
// platform SDK; the device and channel slots of core's settings; and the
// launcher slots of the Lua state manager. Also the export list entries of
// the start-up classes and the component types the first scene names.

#include "script/BindList.h"

void InstallStartupHooks();
script::BindList StartupBindList();
