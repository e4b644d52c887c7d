/*
 * Turns the text of one camera path node into a PointPath. Parse cuts the text at its commas, then
 * ReadNumber trims and converts the first seven pieces in order. The first piece that fails ends
 * the parse with no node, so a half-filled one is never returned.
 */
#include "system/world/PointPath.h"

#include <charconv>
#include <cmath>
#include <vector>

PointPath::PointPath(float x, float y, float z, float ejX, float ejY, float tween, float stay)
    : pos(x, y, z), euler(ejX, ejY, 0), EJ_X(ejX), EJ_Y(ejY), tweenTime(tween), stayTime(stay) {}

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Line ends are dropped at the back only, so the last number of a line that still carries its
    // "\r\n" parses.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool ReadNumber(std::string_view s, float& out) {
    s = Trim(s);
    // std::from_chars takes neither a leading '+' nor leading blanks, so "+5" passes while "+ 5"
    // fails.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Text left over, as in "1.5m", is refused; the finite test is needed because from_chars also
    // reads "inf" and "nan".
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

std::optional<PointPath> PointPath::Parse(std::string_view text, std::string* error) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // Empty pieces count as well: an empty text reports 1 of the 7 numbers.
    if (parts.size() < 7) {
        if (error) *error = "has " + std::to_string(parts.size()) + " of the 7 numbers";
        return std::nullopt;
    }
    float v[7];
    for (int i = 0; i < 7; ++i) {
        if (!ReadNumber(parts[i], v[i])) {
            if (error)
                *error = "field " + std::to_string(i + 1) + " '" + std::string(Trim(parts[i])) + "' is no number";
            return std::nullopt;
        }
    }
    return PointPath(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}
