#pragma once
// A widget's filled geometry: quads of four vertices (bottom-left, top-left,
// top-right, bottom-right), with a UV and a colour per vertex. Filled in the
// widget's local space; the panel moves it to world space when batching.

#include <vector>

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace toolkit {

struct UIGeometry {
    std::vector<engine::Vector3> verts;
    std::vector<engine::Vector2> uvs;
    std::vector<engine::Color> cols;

    void Clear() {
        verts.clear();
        uvs.clear();
        cols.clear();
    }
    bool hasVertices() const { return !verts.empty(); }
    int quadCount() const { return static_cast<int>(verts.size() / 4); }
    // x0,y0 bottom-left, x1,y1 top-right; u/v likewise.
    // One element at a time: a range insert of four is an out-of-line call
    // that costs more than the quad.
    void AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, engine::Color c) {
        verts.emplace_back(x0, y0, 0.0f), verts.emplace_back(x0, y1, 0.0f);
        verts.emplace_back(x1, y1, 0.0f), verts.emplace_back(x1, y0, 0.0f);
        uvs.emplace_back(u0, v0), uvs.emplace_back(u0, v1), uvs.emplace_back(u1, v1), uvs.emplace_back(u1, v0);
        cols.push_back(c), cols.push_back(c), cols.push_back(c), cols.push_back(c);
    }
};

}  // namespace toolkit
