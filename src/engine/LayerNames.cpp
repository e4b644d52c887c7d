/*
 * Keeps one process-wide table of 32 layer names, indexed by layer number, and searches or indexes
 * it to translate either way. The built-in names fill it on first use; renames and the reset
 * change that same table, with no lock.
 */
#include "engine/LayerNames.h"

#include <array>

namespace engine {

namespace {
std::array<std::string, 32> Defaults() {
    std::array<std::string, 32> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
}
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> n = Defaults();
    return n;
}
}  // namespace

int LayerNames::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match slot 3.
    if (name.empty()) return -1;
    auto& n = Names();
    for (int i = 0; i < 32; ++i) {
        if (n[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

std::string LayerNames::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return {};
    return Names()[static_cast<size_t>(layer)];
}

int32_t LayerNames::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto name : names) {
        int l = NameToLayer(name);
        // Unknown names add no bit; "Water" and "UI" give 16 | 32 = 48.
        if (l >= 0) mask |= 1u << l;
    }
    return static_cast<int32_t>(mask);
}

bool LayerNames::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer > 31) return false;
    Names()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

void LayerNames::Reset() { Names() = Defaults(); }

}  // namespace engine
