#pragma once
// Fills the slots through which start-up, the per-frame driver and the
// restart path (core) reach the buffer pools, the network monitor, the Lua
// state manager, the world view, effects, the launcher screens and the
// platform SDK; the device and channel slots of core's settings; and the
// launcher slots of the Lua state manager. Also registers the component
// types the first scene names.

void InstallStartupHooks();
