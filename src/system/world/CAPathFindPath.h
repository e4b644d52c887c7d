#pragma once
// A* over the walk grid between two world positions. The open list keeps
// insertion order and the pick scans it from the front: an entry replaces the
// pick only when its f is no higher and its h strictly lower (the scan jumps
// from one such entry to the next through the list's index).

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"
#include "system/world/CAPathGrid.h"
#include "system/world/OpenListIndex.h"

class CAPathFindPath : public engine::SwitchableComponent {
public:
    using NodeItem = CAPathGrid::NodeItem;

    static engine::Ref<CAPathFindPath> g_instance;
    static engine::Ref<CAPathGrid> grid;
    // Also stores the grid's instance into `grid`.
    static CAPathFindPath* getInstance();

    // World points from the first step to the end cell's centre, or none.
    std::optional<std::vector<engine::Vector3>> FindingPath(engine::Vector3 s, engine::Vector3 e);
    // The same search on a given grid (no floor heights: Y stays 0 when
    // `floorY` is false). Cells searched in the last run: `expanded`.
    // An end that is absent or walled is never entered, so it is refused
    // here, before any search.
    std::optional<std::vector<engine::Vector3>> FindOn(CAPathGrid& g, engine::Vector3 s, engine::Vector3 e,
                                                       bool floorY) {
        expanded = 0;
        NodeItem* end = g.CellAt(e);
        if (!end || end->isWall) return std::nullopt;
        return FindTo(g, s, end, floorY);
    }
    size_t expanded = 0;

    static int getDistanceNodes(const NodeItem& a, const NodeItem& b);

private:
    std::optional<std::vector<engine::Vector3>> FindTo(CAPathGrid& g, engine::Vector3 s, NodeItem* end, bool floorY);
    bool Search(CAPathGrid& g, NodeItem* start, NodeItem* end);

    // Removed entries stay (never picked) until compacted, so an entry's
    // position stays valid while it is open; each entry carries its cell's
    // row-major index.
    OpenListIndex m_open;
    // Cells the running search closed, in order (their closed flags go at its end).
    std::vector<uint32_t> m_closed;
    // The last path's cells, end first while it is walked (kept for its room).
    std::vector<NodeItem*> m_pathCells;
};
