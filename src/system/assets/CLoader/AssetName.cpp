/*
 * Decides whether a name may be used as a file name, and encodes it for a URL. Check wraps IsSafe
 * with a log line; EscapeSegment stands alone and tests nothing, so a name has to be checked
 * separately.
 */
#include "system/assets/CLoader/AssetName.h"

#include "engine/Log.h"

namespace CLoader {

bool AssetName::IsSafe(std::string_view name, std::string* why) {
    auto no = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (name.empty()) return no("empty name");
    // Refused anywhere, so "a..b" fails too, not just a parent folder step.
    if (name.find("..") != std::string_view::npos) return no("\"..\" in the name");
    // Read as unsigned, so UTF-8 bytes from 0x80 up are not taken for control characters.
    for (unsigned char c : name) {
        if (c == '/' || c == '\\') return no("path separator in the name");
        if (c == ':') return no("drive or scheme in the name");
        if (c < 0x20 || c == 0x7F) return no("control character in the name");
    }
    return true;
}

bool AssetName::Check(std::string_view name, std::string_view caller) {
    std::string why;
    if (IsSafe(name, &why)) return true;
    std::string shown;
    for (unsigned char c : name) {
        // Control bytes are spelled out to keep the log entry on one line: a line feed shows as
        // \x0A.
        if (c < 0x20 || c == 0x7F) {
            static const char* hex = "0123456789ABCDEF";
            shown += "\\x";
            shown += hex[c >> 4];
            shown += hex[c & 15];
        } else {
            shown += static_cast<char>(c);
        }
    }
    engine::Log::Error(std::string(caller) + ": refused asset name \"" + shown + "\" (" + why + ")");
    return false;
}

std::string AssetName::EscapeSegment(std::string_view segment) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(segment.size() + 8);
    // Works byte by byte, so a multi-byte UTF-8 character becomes several escapes; byte 0xE4 gives
    // "%E4".
    for (unsigned char c : segment) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace CLoader
