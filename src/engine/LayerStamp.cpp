/*
 * Holds one process-wide counter that starts at 0 and only rises.
 */
#include "engine/LayerStamp.h"

namespace engine {

namespace {
uint64_t g_layerStamp = 0;
}  // namespace

uint64_t LayerStamp() { return g_layerStamp; }
void BumpLayerStamp() { ++g_layerStamp; }

}  // namespace engine
