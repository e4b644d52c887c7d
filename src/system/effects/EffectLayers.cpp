/*
 * Gives four effect layer names a preferred slot, but only where the name has no layer yet and the
 * slot is unnamed, so names set by a game stay.
 */
#include "system/effects/EffectLayers.h"

#include <utility>

#include "engine/LayerNames.h"

namespace EffectLayers {

void Ensure() {
    constexpr std::pair<const char*, int> kSlots[] = {{kEffect, 8}, {kAvatarUI, 9}, {kEffectUI, 10}, {kBack2d, 11}};
    for (const auto& [name, slot] : kSlots) {
        if (engine::LayerNames::NameToLayer(name) < 0 && engine::LayerNames::LayerToName(slot).empty())
            engine::LayerNames::SetLayerName(slot, name);
    }
}

}  // namespace EffectLayers
