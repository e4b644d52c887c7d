#pragma once
// Names the text components in the engine's registry (so screens carry them
// by type) and connects the toolkit's label to what lives above it: the
// shared emoji provider and the scheduler's one-frame delay.

void RegisterTextComponents();
