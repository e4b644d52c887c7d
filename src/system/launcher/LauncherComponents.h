#pragma once
// The launcher's component types that scenes and view templates name.

void RegisterLauncherComponents();
