#pragma once
// Names the text components in the engine's registry, so screens carry them
// by type.

void RegisterTextComponents();
