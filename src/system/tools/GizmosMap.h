#pragma once
// Shows a scene's walk grid to a developer in the developer drawing pass:
// every cell as a solid box, green where walkable (on the "Map" ground's
// height) and red elsewhere, and a 41 x 41 window of flat wire boxes around
// the local player. The grid file is read as the walk grid reads it: through
// the script loader (the downloaded, password-protected copy first), with
// every non-zero value walkable. Placed by a scene.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DebugDrawer.h"
#include "engine/SwitchableComponent.h"

class GizmosMap : public engine::SwitchableComponent, public engine::DebugDrawer {
public:
    std::string mCurrMapName;
    // Row-major [rows][columns] (CAPathGrid's cell states); empty: no grid.
    std::vector<int8_t> mConfig;
    int32_t mRows = 0;
    int32_t mColumns = 0;

    // Reads "public/map/" + the scene's name; false (and no grid) when the
    // file is missing or refused.
    bool readMapWalkableConfig(const std::string& sceneName);
    // The cell is in the grid and walkable.
    bool IsWalkable(int row, int column) const;

    void OnDebugDraw() override;

protected:
    void Awake() override;
};
