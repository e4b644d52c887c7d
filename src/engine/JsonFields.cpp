/*
 * Converts JSON values to engine types, checking the shape first and assigning the output only
 * once the whole value has been accepted. The vector, rectangle and colour readers share
 * ReadComponents, which takes either an array or an object with named keys; rotations go through
 * the vector readers. Text colours and layer names have their own parsing.
 */
#include "engine/JsonFields.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/LayerNames.h"

namespace engine {

using nlohmann::json;

namespace {
// Reads n components, at most 4, as tmp holds no more. An array must have exactly n numbers, while
// an object may omit keys and carry unknown ones, so {} reads as all zeros.
bool ReadComponents(const json& v, float* out, size_t n, const char* const* names) {
    float tmp[4] = {0, 0, 0, 0};
    if (v.is_array()) {
        if (v.size() != n) return false;
        for (size_t i = 0; i < n; ++i) {
            if (!v[i].is_number()) return false;
            tmp[i] = v[i].get<float>();
        }
    } else if (v.is_object()) {
        for (size_t i = 0; i < n; ++i) {
            auto it = v.find(names[i]);
            if (it == v.end()) continue;  // missing keys keep 0
            if (!it->is_number()) return false;
            tmp[i] = it->get<float>();
        }
    } else {
        return false;
    }
    // A number too large for a float, such as 1e300, turns infinite in the conversion and is
    // refused here.
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(tmp[i])) return false;
        out[i] = tmp[i];
    }
    return true;
}
const char* const kXYZW[] = {"x", "y", "z", "w"};
const char* const kRGBA[] = {"r", "g", "b", "a"};
const char* const kRect[] = {"x", "y", "width", "height"};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool JsonFields::ReadFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    float f = v.get<float>();
    if (!std::isfinite(f)) return false;
    out = f;
    return true;
}

// A number written with a fraction or exponent is stored as floating point and refused, even 3.0.
// 3000000000 is refused as out of range.
bool JsonFields::ReadInt(const json& v, int& out) {
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i < INT32_MIN || i > INT32_MAX) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > INT32_MAX) return false;
        out = static_cast<int>(u);
        return true;
    }
    return false;
}

bool JsonFields::ReadBool(const json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

bool JsonFields::ReadString(const json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

bool JsonFields::ReadVector2(const json& v, Vector2& out) {
    float f[2] = {out.x, out.y};
    if (!ReadComponents(v, f, 2, kXYZW)) return false;
    out = {f[0], f[1]};
    return true;
}

bool JsonFields::ReadVector3(const json& v, Vector3& out) {
    float f[3];
    if (!ReadComponents(v, f, 3, kXYZW)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

bool JsonFields::ReadVector4(const json& v, Vector4& out) {
    float f[4];
    if (!ReadComponents(v, f, 4, kXYZW)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool JsonFields::ReadRotation(const json& v, Quaternion& out) {
    // The missing w decides for Euler angles, so {"y":90} is a turn of 90 degrees about y, while
    // {"w":1} is read as a quaternion.
    if ((v.is_array() && v.size() == 3) || (v.is_object() && !v.contains("w"))) {
        Vector3 e;
        if (!ReadVector3(v, e)) return false;
        out = Quaternion::Euler(e);
        return true;
    }
    Vector4 q;
    if (!ReadVector4(v, q)) return false;
    Quaternion r(q.x, q.y, q.z, q.w);
    // A quaternion shorter than about 1e-6 has no usable direction to normalize. Others need not
    // have unit length: [0,0,0,2] becomes [0,0,0,1].
    if (Quaternion::Dot(r, r) < 1e-12f) return false;
    out = r.normalized();
    return true;
}

bool JsonFields::ReadColor(const json& v, Color& out) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // The leading # is optional.
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() != 6 && s.size() != 8) return false;
        // Alpha starts at 1 for the six-digit form. "#FF8000" gives 1, 128 / 255 = 0.502, 0 and
        // alpha 1.
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < s.size() / 2; ++i) {
            int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
            if (hi < 0 || lo < 0) return false;
            c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    float c[4] = {0, 0, 0, 1};
    // Without an alpha only three components are read, which leaves c[3] at 1; reading four from
    // an object would turn the missing alpha into 0. Values are not clamped, so components above 1
    // pass.
    if (v.is_array() && v.size() == 3) {
        if (!ReadComponents(v, c, 3, kRGBA)) return false;
    } else if (v.is_object() && !v.contains("a")) {
        if (!ReadComponents(v, c, 3, kRGBA)) return false;
    } else if (!ReadComponents(v, c, 4, kRGBA)) {
        return false;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool JsonFields::ReadRect(const json& v, Rect& out) {
    float f[4];
    if (!ReadComponents(v, f, 4, kRect)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool JsonFields::ReadLayerMask(const json& v, int32_t& out) {
    int i;
    if (ReadInt(v, i)) {
        out = i;
        return true;
    }
    // Masks with the top bit set do not fit ReadInt's range; their bits are kept, so 4294967295
    // becomes -1, all layers.
    if (v.is_number_unsigned() && v.get<uint64_t>() <= UINT32_MAX) {
        out = static_cast<int32_t>(static_cast<uint32_t>(v.get<uint64_t>()));
        return true;
    }
    if (!v.is_array()) return false;
    // Each name sets the bit of its layer: layers 0 and 3 give 1 | 8 = 9. An empty array gives 0,
    // and one unknown name refuses the whole mask.
    uint32_t mask = 0;
    for (const auto& e : v) {
        if (!e.is_string()) return false;
        int l = LayerNames::NameToLayer(e.get<std::string>());
        if (l < 0) return false;
        mask |= 1u << l;
    }
    out = static_cast<int32_t>(mask);
    return true;
}

}  // namespace engine
