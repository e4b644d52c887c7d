#pragma once
// A 4x4 matrix stored column by column (m[column * 4 + row]), as meshes keep
// their bind poses. Only what carrying and comparing them needs.

#include <array>

namespace engine {

struct Matrix4x4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 Identity() { return {}; }
    float Get(int row, int column) const { return m[static_cast<size_t>(column * 4 + row)]; }
    void Set(int row, int column, float v) { m[static_cast<size_t>(column * 4 + row)] = v; }
    friend bool operator==(const Matrix4x4&, const Matrix4x4&) = default;
};

}  // namespace engine
