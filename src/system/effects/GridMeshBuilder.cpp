/*
 * Validates the segment count before touching the mesh, then fills points row by row and joins
 * them with the same index formula, r * (n + 1) + c.
 */
#include "system/effects/GridMeshBuilder.h"

#include "system/core/log/DB.h"

bool GridMeshBuilder::Build(engine::Mesh& mesh, float sizeX, float sizeZ, int n, std::string_view owner) {
    // A very fine grid is no head-top widget: keep the arrays small.
    constexpr int kMaxSegments = 256;
    if (n <= 0 || n > kMaxSegments) {
        DB::LogWarning(std::string(owner) + ": meshSegment " + std::to_string(n) + " is not in 1.." +
                       std::to_string(kMaxSegments) + "; no mesh is built");
        return false;
    }
    const int side = n + 1;
    mesh.vertices.resize(size_t(side) * side);
    mesh.uv.resize(mesh.vertices.size());
    for (int r = 0; r <= n; ++r) {
        for (int c = 0; c <= n; ++c) {
            const size_t i = size_t(r) * side + c;
            // The multiplication by the float size comes before the division, so no integer
            // division occurs: sizeX 4 and n 2 give x = -2, 0, 2.
            mesh.vertices[i] = {c * sizeX / n - sizeX / 2, 0, r * sizeZ / n - sizeZ / 2};
            mesh.uv[i] = {float(c) / n, float(r) / n};
        }
    }
    mesh.triangles.resize(size_t(n) * n * 6);
    size_t t = 0;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const int b = r * side + c;
            // With n = 2 and b = 0 the triangles are 0, 4, 1 and 0, 3, 4, sharing the diagonal 0
            // to 4.
            for (int idx : {b, b + n + 2, b + 1, b, b + n + 1, b + n + 2}) mesh.triangles[t++] = idx;
        }
    }
    // Arrays left from an earlier build could have lengths that no longer match the vertices.
    mesh.normals.clear();
    mesh.tangents.clear();
    mesh.colors.clear();
    return true;
}
