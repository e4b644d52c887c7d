#pragma once
// Registers the start-up components by type name, so the first scene and the
// restart scene can name them: CCamera, CDontDestroy, CMainwork, CUpdatework,
// CLogin, TimeManager, the on-phone console ShowDebugInPhone, the error list
// ErrorDisplay (field "Log") and the loading bar's UILoadProgress.

void RegisterStartupComponents();
