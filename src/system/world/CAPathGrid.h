#pragma once
// The walk grid: one cell a world unit, read from the scene's map file.
// Cell (x, y) covers world X [x, x+1) and Z [y, y+1). Each frame the cells
// that avatars on the "Wall" layer stand on are re-marked in a window around
// the local player.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"

class CAvatar;

class CAPathGrid : public engine::SwitchableComponent {
public:
    // Per-cell flags the search and the obstacle pass read from one compact
    // array of the grid instead of the cells themselves.
    static constexpr uint8_t kFlagWall = 1, kFlagStatic = 2, kFlagAbsent = 4;
    // Set only while a search runs, on the cells it closed, so the search
    // skips them from this small array without reading their search state.
    static constexpr uint8_t kFlagClosed = 8;

    // A cell's wall flag: reads and writes like a bool, and every write also
    // lands in the grid's flag array.
    class WallFlag {
    public:
        WallFlag() = default;
        explicit WallFlag(bool v) : m_v(v) {}
        WallFlag(const WallFlag& o) : m_v(o.m_v) {}
        WallFlag& operator=(const WallFlag& o) { return *this = static_cast<bool>(o); }
        WallFlag& operator=(bool v) {
            m_v = v;
            if (m_flags) *m_flags = static_cast<uint8_t>((*m_flags & ~kFlagWall) | (v ? kFlagWall : 0));
            return *this;
        }
        operator bool() const { return m_v; }

    private:
        friend class CAPathGrid;
        bool m_v = false;
        uint8_t* m_flags = nullptr;
    };

    class NodeItem {
    public:
        NodeItem() = default;
        NodeItem(bool wall, engine::Vector3 position, int row, int column);

        // What the search reads first, together.
        WallFlag isWall;
        bool absent = true;  // a slot of the grid no value of its row reached
        int x = 0;
        int y = 0;
        int gCost = 0;
        int hCost = 0;
        NodeItem* parent = nullptr;

        bool isWallStatic = false;
        bool isRun = false;
        engine::Vector3 pos;
        uint32_t uid = 0;
        // Connected region of the static walls (8-neighbourhood); -1 for a wall.
        int32_t region = -1;
        // The occupant a mark had when the obstacle pass numbered here cleared it.
        uint32_t clearedUid = 0;
        uint32_t clearedPass = 0;

        int fCost() const { return gCost + hCost; }
        std::string ToString() const;
        // A handle on this cell for the scripts (it keeps the cells it came with alive).
        std::shared_ptr<NodeItem> Handle() {
            std::shared_ptr<void> cells = m_cells.lock();
            return cells ? std::shared_ptr<NodeItem>(std::move(cells), this) : nullptr;
        }

    private:
        friend class CAPathGrid;
        std::weak_ptr<void> m_cells;
    };
    using Node = std::shared_ptr<NodeItem>;

    static engine::Ref<CAPathGrid> g_Instance;
    static CAPathGrid* getInstance();

    // Downloaded map files are untrusted: a side beyond this is refused.
    static int32_t MAX_GRID_SIDE;

    int LAYER_WALL = -1;
    int UPDATE_RANGE = 18;
    int mapWith = 0;
    int mapHeight = 0;
    std::string sceName;
    int zStartX = 0;
    int zStartZ = 0;
    int zEndX = 0;
    int zEndZ = 0;
    std::vector<uint32_t> zLastAvatarDic;

    // Loads the walk grid of the active scene ("public/map/" + its name).
    void InitGrid();
    // Same, for a named level; what InitGrid runs. False when no grid came of
    // it (then the grid is empty, and a later call for the name reads again).
    bool InitGridFor(const std::string& levelName);
    // A walk-grid file's cells, row-major [rows][columns]: a value of 0 is a
    // wall, any other value walkable; a slot no value of its row reaches is
    // absent.
    static constexpr int8_t kAbsent = -1, kWall = 0, kWalkable = 1;
    struct GridText {
        int rows = 0;
        int columns = 0;
        std::vector<int8_t> cells;
    };
    // The one reading of a walk-grid file (the grid and its debug drawing);
    // on a fault logs one error naming `fileName` and the row, and gives none.
    static std::optional<GridText> ParseGridText(std::string_view bytes, const std::string& fileName);
    // Replaces the grid by the one in `bytes`; on a fault logs one error naming
    // `fileName` and the row, and leaves no grid. Exposed for tests and tools.
    bool LoadGridText(std::string_view bytes, const std::string& fileName);
    // No cells at all.
    void ClearGrid();

    Node getItem(engine::Vector3 position) const;
    std::vector<Node> getNeibourhood(const Node& node) const;
    engine::Vector3 GetNearbyGrid(engine::Vector3 from, engine::Vector3 to, int dis);
    void changeItemWall(const Node& node, bool wall);
    void changeItemUID(const Node& node, uint32_t id);

    // Raw look-ups for the search; null for an absent or outside slot.
    NodeItem* Cell(int row, int column) const {
        if (row < 0 || column < 0 || row >= mapWith || column >= mapHeight) return nullptr;
        const size_t k = static_cast<size_t>(row) * static_cast<size_t>(mapHeight) + static_cast<size_t>(column);
        return (m_flags[k] & kFlagAbsent) ? nullptr : &m_nodes[k];
    }
    // Truncates X and Z toward zero; NaN and values beyond int range give no cell.
    NodeItem* CellAt(engine::Vector3 position) const {
        if (!(position.x > -1.0f) || !(position.z > -1.0f) || position.x >= 2147483520.0f ||
            position.z >= 2147483520.0f)
            return nullptr;
        return Cell(static_cast<int>(position.x), static_cast<int>(position.z));
    }
    // The flags of a slot inside the grid (row-major index).
    const uint8_t* Flags() const { return m_flags; }
    uint8_t* SearchFlags() { return m_flags; }
    NodeItem* NodeAt(size_t index) const { return &m_nodes[index]; }
    bool HasGrid() const { return mapWith > 0 && mapHeight > 0; }
    // Whether a walk between the two cells may exist (false only when the
    // static walls separate them).
    bool MaySomeday(NodeItem* from, NodeItem* to);

    // What a search reads of each cell, packed apart from the cells (same
    // row-major order): the cell is open in search n when mark is 2n, closed
    // when it is 2n + 1, so clearing the sets costs nothing. g mirrors the
    // cell's gCost while it is open or closed in the running search.
    struct SearchCell {
        uint32_t mark = 0;
        int32_t g = 0;
        uint32_t slot = 0;  // index in the open list while open
    };
    SearchCell* SearchCells() const { return m_search; }
    // A stamp no cell carries yet, for one search's open and closed sets.
    uint32_t NextSearchStamp();

    // The obstacle pass (also run by the per-frame call).
    void UpdateObstacles();

    // Moves whenever a cell's wall or occupant changes (a load, a change by
    // the scripts, an obstacle pass whose marks differ from the last), so a
    // search that failed need not run again before it moves.
    uint64_t wallVersion() const { return m_wallVersion; }
    void TouchWalls() { ++m_wallVersion; }

protected:
    void Update() override;

private:
    void LabelRegions();

    // Row-major [mapWith][mapHeight], in one block so the search reads
    // neighbouring cells from neighbouring memory.
    struct Block {
        std::vector<NodeItem> nodes;
        std::vector<uint8_t> flags;  // kFlag* per cell, same order
        std::vector<SearchCell> search;
    };
    std::shared_ptr<Block> m_block;
    NodeItem* m_nodes = nullptr;
    uint8_t* m_flags = nullptr;
    SearchCell* m_search = nullptr;
    // The obstacle pass's copy of the registry (uid order) and which of its
    // avatars were re-marked first from zLastAvatarDic.
    std::vector<std::pair<uint32_t, CAvatar*>> m_roster;
    std::vector<uint8_t> m_rosterListed;
    bool m_regionsValid = false;
    uint32_t m_stamp = 0;
    uint32_t m_obstaclePass = 0;
    uint64_t m_wallVersion = 0;
};
