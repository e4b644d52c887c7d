#pragma once
// Registers the developer tools' component types by name.

void RegisterToolsComponents();
