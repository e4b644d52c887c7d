#pragma once
// Registers the effect component types by name (templates name them).

void RegisterEffectComponents();
