/*
 * Finds walking paths over the grid's cells with an A* search in eight directions, where a
 * straight step costs 10 and a diagonal one 14. FindingPath picks the grid and FindTo rejects
 * hopeless requests, runs Search and turns the parent links it leaves into world points. Costs,
 * parents and flags live in the grid and its cells, so searches on one grid share that state and
 * must not overlap.
 */
#include "system/world/CAPathFindPath.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "system/core/scene/ManagerHost.h"
#include "system/world/CSceneManager.h"

engine::Ref<CAPathFindPath> CAPathFindPath::g_instance;
engine::Ref<CAPathGrid> CAPathFindPath::grid;

CAPathFindPath* CAPathFindPath::getInstance() {
    CAPathFindPath* self = ManagerOnMainCamera(g_instance);
    // The held grid is replaced only when there is a current one; otherwise the earlier reference
    // stays.
    if (CAPathGrid* g = CAPathGrid::getInstance()) grid = engine::Ref<CAPathGrid>(g);
    return self;
}

int CAPathFindPath::getDistanceNodes(const NodeItem& a, const NodeItem& b) {
    const int dx = std::abs(a.x - b.x);
    const int dz = std::abs(a.y - b.y);
    const int lo = std::min(dx, dz);
    // Goes diagonally as far as possible, then straight: offsets 5 and 2 cost 14 * 2 + 10 * 3 =
    // 58.
    return 14 * lo + 10 * (std::max(dx, dz) - lo);
}

std::optional<std::vector<engine::Vector3>> CAPathFindPath::FindingPath(engine::Vector3 s, engine::Vector3 e) {
    CAPathGrid* g = grid.get();
    if (!g) g = CAPathGrid::getInstance();
    if (!g) return std::nullopt;
    return FindOn(*g, s, e, true);
}

std::optional<std::vector<engine::Vector3>> CAPathFindPath::FindTo(CAPathGrid& g, engine::Vector3 s, NodeItem* end,
                                                                   bool floorY) {
    // More answers the search would reach only after exhausting the region:
    // the same cell (an empty path), or an end the static walls cut off.
    NodeItem* start = g.CellAt(s);
    if (!start || start == end || !g.MaySomeday(start, end)) return std::nullopt;
    if (!Search(g, start, end)) return std::nullopt;

    std::vector<NodeItem*>& cells = m_pathCells;
    cells.clear();
    // Walks back from the end and leaves the start cell out, so the first point returned is the
    // first step to take.
    for (NodeItem* n = end; n != start; n = n->parent) cells.push_back(n);
    std::reverse(cells.begin(), cells.end());
    CSceneManager* scene = floorY ? CSceneManager::getInstance() : nullptr;
    std::vector<engine::Vector3> points;
    points.reserve(cells.size());
    for (NodeItem* n : cells) {
        // The floor height is written into the grid's own cell, not just into the returned point.
        if (floorY) n->pos.y = scene ? scene->getFloorY(n->pos.x, n->pos.z) : 0.0f;
        points.emplace_back(n->pos.x, n->pos.y, n->pos.z);
    }
    int earlier = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i]->isRun = true;
        if (i + 1 < cells.size()) {
            const int step = cells[i]->gCost - cells[i + 1]->gCost;
            // Clears isRun where the step cost changes between straight and diagonal: costs 10,
            // 20, 34 give differences -10 and -14, so the second cell is cleared. The last cell
            // keeps true.
            if (i > 0 && earlier != 0 && earlier != step) cells[i]->isRun = false;
            earlier = step;
        }
    }
    return points;
}

bool CAPathFindPath::Search(CAPathGrid& g, NodeItem* start, NodeItem* end) {
    const uint32_t stamp = g.NextSearchStamp();
    // Stamp 7 gives marks 14 and 15, so marks left under another stamp match neither and the cells
    // need no clearing between searches.
    const uint32_t openMark = 2 * stamp, closedMark = openMark + 1;
    uint8_t* flags = g.SearchFlags();
    CAPathGrid::SearchCell* cells = g.SearchCells();
    const int rows = g.mapWith, columns = g.mapHeight;
    const auto cols = static_cast<size_t>(columns);
    const int ex = end->x, ez = end->y;
    const auto endK = static_cast<uint32_t>(static_cast<size_t>(ex) * cols + static_cast<size_t>(ez));
    m_open.Clear();
    m_closed.clear();
    auto append = [&](uint32_t k, int f, int h) {
        cells[k].mark = openMark;
        cells[k].slot = m_open.Append(f, h, k);
    };
    // The start keeps the costs it has (the search only ever reads its g).
    const auto startK = static_cast<uint32_t>(static_cast<size_t>(start->x) * cols + static_cast<size_t>(start->y));
    cells[startK].g = start->gCost;
    append(startK, start->fCost(), start->hCost);
    while (m_open.Live() > 0) {
        // The pick, exactly in list order; removed entries never replace a live pick.
        const uint32_t cur = m_open.Pick();
        const uint32_t ck = m_open.Item(cur);
        m_open.Remove(cur);
        cells[ck].mark = closedMark;
        flags[ck] |= CAPathGrid::kFlagClosed;
        m_closed.push_back(ck);
        ++expanded;
        // The search stops when the end is picked, not when it is first seen, so a cheaper way to
        // it can still replace the first one.
        if (ck == endK) break;
        if (m_open.Size() > 2 * OpenListIndex::kBlock && m_open.Size() > 2 * m_open.Live()) {
            // Close up: drop the removed entries, keeping the order.
            m_open.Compact();
            // Compacting shifts the entries; with old slots, a later Set would change the wrong
            // one.
            for (uint32_t pos = 0; pos < m_open.Size(); ++pos) cells[m_open.Item(pos)].slot = pos;
        }

        NodeItem* current = g.NodeAt(ck);
        // Undoes the row-by-row numbering: with 40 columns, cell 125 is x 3, z 5.
        const int cx = static_cast<int>(ck / cols), cz = static_cast<int>(ck % cols);
        const int currentG = cells[ck].g;
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = cx + dx;
            if (x < 0 || x >= rows) continue;
            for (int dz = -1; dz <= 1; ++dz) {
                const int z = cz + dz;
                if ((dx == 0 && dz == 0) || z < 0 || z >= columns) continue;
                const size_t k = static_cast<size_t>(x) * cols + static_cast<size_t>(z);
                // Walls, absent slots and closed cells from the flag array, without touching their state.
                if (flags[k] & (CAPathGrid::kFlagWall | CAPathGrid::kFlagAbsent | CAPathGrid::kFlagClosed)) continue;
                CAPathGrid::SearchCell& c = cells[k];
                const int newG = currentG + ((dx != 0 && dz != 0) ? 14 : 10);
                const bool open = c.mark == openMark;
                // A cell that is not open may hold a cost from an earlier search, so its cost
                // counts only while it is open.
                if (newG < c.g || !open) {
                    const int ddx = std::abs(x - ex), ddz = std::abs(z - ez), lo = std::min(ddx, ddz);
                    const int h = 14 * lo + 10 * (std::max(ddx, ddz) - lo);
                    c.g = newG;
                    // The cell keeps what the search found; only the search's own reads go to the packed state.
                    NodeItem* n = g.NodeAt(k);
                    // FindTo reads these costs and parents after the search to build the path.
                    n->gCost = newG;
                    n->hCost = h;
                    n->parent = current;
                    if (open)
                        m_open.Set(c.slot, newG + h, h);
                    else
                        append(static_cast<uint32_t>(k), newG + h, h);
                }
            }
        }
    }
    // The flags belong to the grid and outlast this search; a closed bit left behind would block
    // that cell in the next one.
    for (uint32_t k : m_closed) flags[k] &= static_cast<uint8_t>(~CAPathGrid::kFlagClosed);
    // The end is the last closed cell only if the loop broke off on it; running out of open cells
    // gives false.
    return !m_closed.empty() && m_closed.back() == endK;
}
