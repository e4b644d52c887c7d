/*
 * Casts rays down through the centre of each cell of a square and keeps the results in two
 * parallel arrays, which the drawing pass reads without casting again. Awake only joins the
 * drawing pass; sampling happens in Start and, on request, in Update. A changed radius therefore
 * shows only after the next sampling.
 */
#include "system/tools/SceneGridDrawer.h"

#include <algorithm>

#include "engine/Color.h"
#include "engine/DebugDraw.h"
#include "engine/LayerNames.h"
#include "engine/Physics.h"
#include "system/core/log/DB.h"
#include "system/world/CAPathGrid.h"

void SceneGridDrawer::DeclareFields(engine::Fields<SceneGridDrawer>& f) {
    f.Field("radius", &SceneGridDrawer::radius).Field("resetNow", &SceneGridDrawer::resetNow);
}

namespace {
int32_t LayerMask(const char* name) {
    const int layer = engine::LayerNames::NameToLayer(name);
    return layer < 0 ? 0 : int32_t(1) << layer;
}
}  // namespace

void SceneGridDrawer::Awake() { engine::DebugDraw::AddDrawer(this); }

void SceneGridDrawer::Start() { Sample(); }

void SceneGridDrawer::Update() {
    if (!resetNow) return;
    resetNow = false;
    Sample();
}

void SceneGridDrawer::Sample() {
    // A negative radius counts as 0. One above the cap is logged and gives an empty grid; it is
    // not cut down to the cap.
    int32_t side = std::max(0, radius);
    if (side > CAPathGrid::MAX_GRID_SIDE) {
        DB::LogError("SceneGridDrawer: radius " + std::to_string(radius) + " is beyond the cap of " +
                     std::to_string(CAPathGrid::MAX_GRID_SIDE));
        side = 0;
    }
    // Must be set before Index is used, which multiplies by it: with side 200, cell (2, 3) is
    // element 403.
    m_side = side;
    const size_t cells = static_cast<size_t>(side) * static_cast<size_t>(side);
    m_gridWalkble.assign(cells, -1);
    m_gridHeight.assign(cells, 0.0f);
    const int32_t walkable = LayerMask("monsterArea");
    const int32_t ground = LayerMask("Map");
    const engine::Vector3 down(0, -1, 0);
    engine::RaycastHit hit;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const engine::Vector3 from(float(i) + 0.5f, 50.0f, float(j) + 0.5f);
            const size_t k = Index(i, j);
            // The walkable layer is asked first and wins where both layers are hit. Rays start at
            // height 50 and run 200 down, so they reach -150.
            if (walkable && engine::Physics::Raycast(from, down, &hit, 200.0f, walkable)) {
                m_gridWalkble[k] = 1;
                m_gridHeight[k] = hit.point.y;
            } else if (ground && engine::Physics::Raycast(from, down, nullptr, 200.0f, ground)) {
                m_gridWalkble[k] = 0;
            }
        }
    }
}

void SceneGridDrawer::OnDebugDraw() {
    engine::DebugDraw::SetColor(engine::Color::green());
    const engine::Vector3 size(1.0f, 0.01f, 1.0f);
    for (int i = 0; i < m_side; ++i) {
        for (int j = 0; j < m_side; ++j) {
            const size_t k = Index(i, j);
            if (m_gridWalkble[k] != 1) continue;
            engine::DebugDraw::DrawWireCube({float(i) + 0.5f, m_gridHeight[k], float(j) + 0.5f}, size);
        }
    }
}
