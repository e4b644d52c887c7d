#include "system/world/HeightGrid.h"

#include <charconv>
#include <cmath>

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Pieces of `s` split at ',' (empty pieces count).
std::vector<std::string_view> SplitCommas(std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = s.find(',', start);
        out.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

// The row's cells: the line without its opening character and two closing ones.
std::string_view RowBody(std::string_view line) {
    if (line.size() < 3) return {};
    return line.substr(1, line.size() - 3);
}

bool ParseHeight(std::string_view piece, float& out) {
    piece = Trim(piece);
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return false;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), out);
    return ec == std::errc() && end == piece.data() + piece.size() && std::isfinite(out);
}

}  // namespace

std::optional<HeightGrid> HeightGrid::Parse(std::string_view bytes, const std::string& fileName, int maxSide,
                                            std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<HeightGrid> {
        if (error) *error = fileName + ": " + why;
        return std::nullopt;
    };
    // Lines split at LF; a CR before the LF belongs to the line end, not the data.
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        const size_t lf = bytes.find('\n', start);
        std::string_view line = bytes.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    // The header line and the two trailing pieces are not rows.
    if (lines.size() < 4) return fail("no rows");
    const size_t rowCount = lines.size() - 3;
    if (rowCount > static_cast<size_t>(maxSide))
        return fail(std::to_string(rowCount) + " rows, more than the cap of " + std::to_string(maxSide));

    // The column count is the first row's piece count, read as the row stands.
    const size_t cols = SplitCommas(lines[1]).size();
    if (cols > static_cast<size_t>(maxSide))
        return fail("row 1 has " + std::to_string(cols) + " columns, more than the cap of " + std::to_string(maxSide));

    HeightGrid grid;
    grid.m_rows = static_cast<int>(rowCount);
    grid.m_cols = static_cast<int>(cols);
    grid.m_cells.assign(rowCount * cols, 0.0f);
    for (size_t i = 0; i < rowCount; ++i) {
        const std::string row = "row " + std::to_string(i + 1);
        const std::string_view line = lines[i + 1];
        if (line.size() < 3) return fail(row + " is too short to hold a cell");
        const std::vector<std::string_view> pieces = SplitCommas(RowBody(line));
        // The first row's split counts the closing characters' comma, if any,
        // as a piece of its own; the data may hold one piece fewer.
        const bool lastAbsent = pieces.size() + 1 == cols;
        if (pieces.size() != cols && !lastAbsent)
            return fail(row + " has " + std::to_string(pieces.size()) + " cells, expected " + std::to_string(cols));
        for (size_t j = 0; j < pieces.size(); ++j) {
            if (j + 1 == pieces.size() && Trim(pieces[j]).empty()) continue;  // an absent last cell
            float h = 0;
            if (!ParseHeight(pieces[j], h))
                return fail(row + ", cell " + std::to_string(j + 1) + ": '" + std::string(pieces[j]) +
                            "' is not a height");
            grid.m_cells[i * cols + j] = h;
        }
    }
    return grid;
}
