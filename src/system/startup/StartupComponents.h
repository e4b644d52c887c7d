#pragma once
// Registers the start-up components by type name, so the first scene and the
// restart scene can name them: CCamera, CDontDestroy, CMainwork, CUpdatework,
// CLogin, TimeManager.

void RegisterStartupComponents();
