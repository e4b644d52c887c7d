#pragma once

// Registers the world's components that scenes and templates name by type.
void RegisterWorldComponents();
