#pragma once
// Names the list, grid, scroll-helper, input and small-widget components in
// the engine's registry, so screens can carry them by type name. The game's
// wrap content takes the name "UIWrapContent" from the toolkit's stock one.

void RegisterWidgetComponents();
