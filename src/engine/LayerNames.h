#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// The table of the 32 layer names.
class LayerNames {
public:
    static int NameToLayer(std::string_view name);  // -1 when unknown
    static std::string LayerToName(int layer);      // empty when unnamed or out of range
    static int32_t GetMask(std::initializer_list<std::string_view> names);
    static bool SetLayerName(int layer, std::string name);
    static void Reset();  // back to the built-in names
};

}  // namespace engine
