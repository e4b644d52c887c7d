#pragma once
// Names the toolkit's component types in the engine's component registry, so
// scenes, views and templates can carry them by name and set their simple
// fields (sizes, depth, colour, text, sprite names, tween settings).

namespace toolkit {

void RegisterToolkitComponents();
// The camera and view helpers' part (ToolkitViewComponents.cpp).
void RegisterViewHelperComponents();
// The play helpers, event hooks and button helpers (called by the above).
void RegisterHelperComponents();

}  // namespace toolkit
