/*
 * Loads the walk grid of the active scene and draws it, together with a close-up window around the
 * local player. Awake joins the drawing pass, and each pass first compares the active scene's name
 * with the stored one and reloads the grid on a change. With no grid loaded nothing is drawn, the
 * player's window included.
 */
#include "system/tools/GizmosMap.h"

#include <cmath>
#include <optional>

#include "engine/Color.h"
#include "engine/DebugDraw.h"
#include "engine/LayerNames.h"
#include "engine/Physics.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "system/lua/CLuaManager.h"
#include "system/world/CAPathGrid.h"
#include "system/world/CAvatarManager.h"

using engine::DebugDraw;
using engine::Vector3;

namespace {

// The name becomes part of a file path, so separators and ".." are refused; "a..b" is refused too.
bool SafeSceneName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Truncation toward zero, as the grid takes positions to cells; false for
// NaN and values beyond int range.
bool Truncate(float v, int& out) {
    // Written as a negated comparison so that NaN fails as well. The bound is the largest float
    // below 2^31, and casting anything beyond int range would be undefined.
    if (!(std::fabs(v) < 2147483520.0f)) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

void GizmosMap::Awake() { DebugDraw::AddDrawer(this); }

bool GizmosMap::readMapWalkableConfig(const std::string& sceneName) {
    // Clearing before the first check means every failure below leaves an empty grid instead of
    // the last scene's.
    mConfig.clear();
    mRows = mColumns = 0;
    if (!SafeSceneName(sceneName)) return false;
    const std::string file = "public/map/" + sceneName;
    std::string absolute;
    const std::optional<std::string> bytes = CLuaManager::LuaLoader(file, absolute);
    if (!bytes) return false;
    std::optional<CAPathGrid::GridText> grid = CAPathGrid::ParseGridText(*bytes, file);
    if (!grid) return false;
    mRows = grid->rows;
    mColumns = grid->columns;
    mConfig = std::move(grid->cells);
    return true;
}

bool GizmosMap::IsWalkable(int row, int column) const {
    if (row < 0 || column < 0 || row >= mRows || column >= mColumns) return false;
    // With 3 columns, row 1 and column 2 give index 1 * 3 + 2 = 5.
    return mConfig[static_cast<size_t>(row) * static_cast<size_t>(mColumns) + static_cast<size_t>(column)] ==
           CAPathGrid::kWalkable;
}

void GizmosMap::OnDebugDraw() {
    const std::string scene = engine::SceneManager::GetActiveScene().name;
    if (scene != mCurrMapName) {
        // Stored before the read, so a scene without a grid file is tried once and not again on
        // every pass.
        mCurrMapName = scene;
        readMapWalkableConfig(scene);
    }
    if (mConfig.empty()) return;

    const int layer = engine::LayerNames::NameToLayer("Map");
    // A missing "Map" layer gives mask 0, which skips the rays and leaves the boxes at height 0.
    const int32_t ground = layer < 0 ? 0 : int32_t(1) << layer;
    engine::RaycastHit hit;
    float y = 0;
    for (int i = 0; i < mRows; ++i) {
        for (int j = 0; j < mColumns; ++j) {
            const float x = float(i) + 0.5f, z = float(j) + 0.5f;
            if (IsWalkable(i, j)) {
                DebugDraw::SetColor(engine::Color::green());
                y = ground && engine::Physics::Raycast(Vector3(x, 50, z), Vector3(0, -1, 0), &hit, 200.0f, ground)
                        ? hit.point.y
                        : 0.0f;
            } else {
                DebugDraw::SetColor(engine::Color::red());
            }
            DebugDraw::DrawCube({x, y, z}, {1, 1, 1});
        }
    }

    CAvatar* me = CAvatarManager::getInstance()->m_myselfAvatar.get();
    const engine::Transform* t = me ? me->GetTransform() : nullptr;
    if (!t) return;
    const Vector3 p = t->GetPosition();
    int px = 0, pz = 0;
    if (!Truncate(p.x, px) || !Truncate(p.z, pz)) return;
    // A player at x = 10.7 is in cell 10, so the window covers cells -10 to 30, and those below 0
    // come out red.
    for (long i = long(px) - 20; i <= long(px) + 20; ++i) {
        for (long j = long(pz) - 20; j <= long(pz) + 20; ++j) {
            const bool walk = i >= 0 && j >= 0 && IsWalkable(int(i), int(j));
            DebugDraw::SetColor(walk ? engine::Color::green() : engine::Color::red());
            DebugDraw::DrawWireCube({float(i) + 0.5f, p.y, float(j) + 0.5f}, {1, 0.01f, 1});
        }
    }
}
