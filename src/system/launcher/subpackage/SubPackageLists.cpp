/*
 * Turns the sub-package server's two texts into checked values. Both parsers cut their text with
 * Split and then judge the pieces: a descriptor is accepted or refused whole, while a list just
 * loses its bad names. ParseDescriptor builds listFileName in the form that ParseList compares
 * names with.
 */
#include "system/launcher/subpackage/SubPackageLists.h"

#include <charconv>

#include "system/archive/SafeName.h"
#include "system/core/settings/GlobalPath.h"

namespace {

template <typename T>
std::optional<T> ParseNumber(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so ptr has to reach the end:
    // "12x" is refused. A value outside T's range sets ec, as 3000000000 does for int32_t.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::vector<std::string> SubPackageLists::Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(sep, start);
        // The piece goes in before the end test, so "a," gives "a" and "", and an empty text gives
        // one empty piece.
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

std::optional<SubPackageLists::Descriptor> SubPackageLists::ParseDescriptor(const std::string& text,
                                                                            DescriptorFault* fault) {
    auto fail = [&](DescriptorFault f) -> std::optional<Descriptor> {
        if (fault) *fault = f;
        return std::nullopt;
    };
    if (fault) *fault = DescriptorFault::none;
    const std::vector<std::string> fields = Split(text, '|');
    // An empty prefix still counts as a field, whereas a '|' inside the prefix makes seven and is
    // refused.
    if (fields.size() != 6 || fields[0] != "1") return fail(DescriptorFault::shape);
    const auto total = ParseNumber<int64_t>(fields[1]);
    const auto id = ParseNumber<int32_t>(fields[3]);
    const auto version = ParseNumber<int32_t>(fields[4]);
    const auto macro = ParseNumber<int32_t>(fields[5]);
    if (!total || !id || !version || !macro || *total < 0) return fail(DescriptorFault::number);
    Descriptor d;
    d.total = *total;
    d.prefix = fields[2];
    d.id = *id;
    d.version = *version;
    d.macro = *macro;
    // The fields as sent, so "007" names the file the server wrote.
    d.listFileName = fields[4] + "_" + fields[3] + GlobalPath::Extension_Asset;
    return d;
}

std::vector<std::string> SubPackageLists::ParseList(const std::string& text, const std::string& listFileName,
                                                    std::vector<std::string>* refused) {
    std::vector<std::string> names;
    if (text.empty()) return names;
    for (std::string& n : Split(text, ',')) {
        if (n.empty()) continue;  // between two commas, or after a trailing one
        // Duplicates are not filtered, and accepted names keep the order of the text.
        if (!SafeName::IsConfined(n) || n == listFileName) {
            if (refused) refused->push_back(std::move(n));
            continue;
        }
        names.push_back(std::move(n));
    }
    return names;
}
