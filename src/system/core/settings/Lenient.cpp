/*
 * Turns an optional setting text into a script value, a default-constructed one when the text is
 * absent, and leaves the conversion to UtilObject.
 */
#include "system/core/settings/Lenient.h"

#include "system/core/util/UtilObject.h"

namespace {
script::Value Of(const std::optional<std::string>& text) { return text ? script::Value(*text) : script::Value(); }
}  // namespace

int32_t Lenient::ToInt32(const std::optional<std::string>& text) { return UtilObject::ToInt32(Of(text)); }

bool Lenient::ToBool(const std::optional<std::string>& text) { return UtilObject::ToBool(Of(text)); }
