#pragma once
// Asset names from scripts and server data become file names and parts of
// addresses, so they are checked first and escaped where they meet a URL.

#include <string>
#include <string_view>

namespace CLoader {

struct AssetName {
    // False (with the reason) for an empty name, a path separator, "..", a
    // drive or scheme colon, or a control character.
    static bool IsSafe(std::string_view name, std::string* why = nullptr);
    // IsSafe, else one error line naming the caller and the reason.
    static bool Check(std::string_view name, std::string_view caller);
    // Percent-encodes every byte but A-Z a-z 0-9 - _ . ~ (so "%" -> "%25",
    // "+" -> "%2B", "#" -> "%23", " " -> "%20"), for one path segment.
    static std::string EscapeSegment(std::string_view segment);
};

}  // namespace CLoader
