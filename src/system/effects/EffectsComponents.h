#pragma once

// Registers the effect components that scenes and templates name by type.
void RegisterEffectsComponents();
