#pragma once
// Entry points of the name and byte disguise, and the hexadecimal and Base64
// text forms. Used for shipped bundles of the iOS package when the loader has
// a key text.

#include <optional>
#include <string>
#include <string_view>

namespace CLoader {

class CLoadBlur {
public:
    // Upper-case hexadecimal of the Base64 of the enciphered name.
    static std::string EnblurFileName(std::string_view fileName, std::string_view key);
    // The same, remembered per key and name (the loader asks for every load).
    static const std::string& EnblurFileNameCached(const std::string& fileName, const std::string& key);
    static std::optional<std::string> DeblurFileName(std::string_view fileName, std::string_view key);
    static std::optional<std::string> EnblurFile(std::optional<std::string_view> file, std::string_view key);
    static std::optional<std::string> DeblurFile(std::optional<std::string_view> file, std::string_view key);

    // Each character's code as at least two upper-case hex digits, each
    // followed by the separator (none: nothing).
    static std::string ConvertStringToHex(std::string_view strASCII, std::optional<std::string_view> separator);
    // Separator removed first (when not empty); then each pair of hex digits
    // from the left becomes one character; none for a non-hex digit.
    static std::optional<std::string> ConvertHexToString(std::string_view hexValue,
                                                         std::optional<std::string_view> separator);
    static std::string ToBase64String(std::string_view bytes);
    static std::optional<std::string> FromBase64String(std::string_view text);

    static void ClearCache();
};

}  // namespace CLoader
