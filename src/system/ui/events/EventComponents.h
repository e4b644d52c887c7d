#pragma once
// Names the event components (and the view-name tool) in the engine's
// registry, with their fields, so view templates carry them by type.

void RegisterEventComponents();
