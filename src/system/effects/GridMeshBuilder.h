#pragma once
// The flat n x n grid the head-top mesh widgets draw on: (n+1)^2 vertices
// in the XZ plane centred on the origin, uv from (0, 0) to (1, 1), two
// triangles a cell, clockwise seen from +y.

#include <string_view>

#include "engine/Assets.h"

class GridMeshBuilder {
public:
    // Fills vertices, uv and triangles of `mesh`. False, with a warning
    // naming `owner`, for n <= 0 (no cells to build), leaving the mesh as it was.
    static bool Build(engine::Mesh& mesh, float sizeX, float sizeZ, int n, std::string_view owner);
};
