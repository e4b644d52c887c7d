#include "system/core/settings/Lenient.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/Log.h"

namespace {
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}
}  // namespace

int32_t Lenient::ToInt32(const std::optional<std::string>& text) {
    if (!text) return 0;
    std::string t = Trim(*text);
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+') ++b;
    int32_t v = 0;
    auto r = std::from_chars(b, e, v);
    if (t.empty() || r.ec != std::errc() || r.ptr != e) {
        engine::Log::Error("Input string was not in a correct format: \"" + *text + "\" is not a 32-bit integer");
        return 0;
    }
    return v;
}

bool Lenient::ToBool(const std::optional<std::string>& text) {
    if (!text) return false;
    std::string t = Trim(*text);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (t == "true") return true;
    if (t == "false") return false;
    engine::Log::Error("String '" + *text + "' was not recognized as a valid Boolean.");
    return false;
}

#include <cmath>

#include "system/core/settings/ScriptQuery.h"

int32_t Lenient::ToInt32(const ScriptValue& value) {
    switch (value.kind) {
        case ScriptValue::Kind::None: return 0;
        case ScriptValue::Kind::Bool: return value.boolean ? 1 : 0;
        case ScriptValue::Kind::String: return ToInt32(std::optional<std::string>(value.text));
        case ScriptValue::Kind::Number: {
            double r = std::nearbyint(value.number);  // default rounding: halves to even
            if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) {
                engine::Log::Error("Value was either too large or too small for an Int32.");
                return 0;
            }
            return static_cast<int32_t>(r);
        }
        default:
            engine::Log::Error("Unable to cast object of type '" + value.text + "' to an Int32.");
            return 0;
    }
}
