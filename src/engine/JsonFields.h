#pragma once
// Reading engine value types out of JSON document fields. Each reader returns
// false (leaving `out` untouched) when the value has the wrong shape.

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Color.h"
#include "engine/Quaternion.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

namespace engine {

class JsonFields {
public:
    static bool ReadFloat(const nlohmann::json& v, float& out);
    static bool ReadInt(const nlohmann::json& v, int& out);
    static bool ReadBool(const nlohmann::json& v, bool& out);
    static bool ReadString(const nlohmann::json& v, std::string& out);
    // [x, y] or {"x":..,"y":..}
    static bool ReadVector2(const nlohmann::json& v, Vector2& out);
    static bool ReadVector3(const nlohmann::json& v, Vector3& out);
    static bool ReadVector4(const nlohmann::json& v, Vector4& out);
    // [x, y, z, w] as a quaternion, or [x, y, z] as Euler degrees
    static bool ReadRotation(const nlohmann::json& v, Quaternion& out);
    // [r, g, b(, a)], {"r":..}, or "#RRGGBB" / "#RRGGBBAA"
    static bool ReadColor(const nlohmann::json& v, Color& out);
    // [x, y, width, height] or {"x","y","width","height"}
    static bool ReadRect(const nlohmann::json& v, Rect& out);
    // An integer mask, or an array of layer names
    static bool ReadLayerMask(const nlohmann::json& v, int32_t& out);
};

}  // namespace engine
