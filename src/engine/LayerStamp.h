#pragma once
// Moves on whenever any object's layer changes, so that what sorts objects
// by layer (the physics world) knows when to look again.

#include <cstdint>

namespace engine {

uint64_t LayerStamp();
void BumpLayerStamp();

}  // namespace engine
