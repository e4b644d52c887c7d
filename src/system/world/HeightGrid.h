#pragma once
// A level's floor heights, one per walk cell (row = world X, column = world
// Z). The file is a header line, then one row per line written as an opening
// character, comma-separated decimal heights and two closing characters,
// then two trailing lines. Files come from downloads, so a parse checks
// everything and gives either the whole grid or an error naming the row.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class HeightGrid {
public:
    // The largest row or column count a file may declare.
    static constexpr int kDefaultMaxSide = 4096;

    // The grid, or none with `error` set to one line naming `fileName` and
    // the row at fault. CRLF line ends read as LF ones. Every row must hold
    // as many pieces as the first; an empty last piece leaves that cell
    // without height.
    static std::optional<HeightGrid> Parse(std::string_view bytes, const std::string& fileName, int maxSide,
                                           std::string* error);

    int Rows() const { return m_rows; }
    int Columns() const { return m_cols; }
    bool Contains(int row, int col) const { return row >= 0 && col >= 0 && row < m_rows && col < m_cols; }
    // 0 (no height) outside or for an absent cell.
    float At(int row, int col) const {
        return Contains(row, col)
                   ? m_cells[static_cast<size_t>(row) * static_cast<size_t>(m_cols) + static_cast<size_t>(col)]
                   : 0.0f;
    }

private:
    int m_rows = 0;
    int m_cols = 0;
    std::vector<float> m_cells;
};
