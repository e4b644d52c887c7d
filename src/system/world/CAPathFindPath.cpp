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
    if (CAPathGrid* g = CAPathGrid::getInstance()) grid = engine::Ref<CAPathGrid>(g);
    return self;
}

int CAPathFindPath::getDistanceNodes(const NodeItem& a, const NodeItem& b) {
    const int dx = std::abs(a.x - b.x);
    const int dz = std::abs(a.y - b.y);
    const int lo = std::min(dx, dz);
    return 14 * lo + 10 * (std::max(dx, dz) - lo);
}

std::optional<std::vector<engine::Vector3>> CAPathFindPath::FindingPath(engine::Vector3 s, engine::Vector3 e) {
    CAPathGrid* g = grid.get();
    if (!g) g = CAPathGrid::getInstance();
    if (!g) return std::nullopt;
    return FindOn(*g, s, e, true);
}

std::optional<std::vector<engine::Vector3>> CAPathFindPath::FindOn(CAPathGrid& g, engine::Vector3 s, engine::Vector3 e,
                                                                   bool floorY) {
    expanded = 0;
    NodeItem* start = g.CellAt(s);
    NodeItem* end = g.CellAt(e);
    if (!start || !end) return std::nullopt;
    // Answers the search would reach only after exhausting the region: the
    // same cell (an empty path), an end it never enters, or an end the
    // static walls cut off.
    if (start == end || end->isWall || !g.MaySomeday(start, end)) return std::nullopt;
    if (!Search(g, start, end)) return std::nullopt;

    std::vector<NodeItem*> cells;
    for (NodeItem* n = end; n != start; n = n->parent) cells.push_back(n);
    std::reverse(cells.begin(), cells.end());
    CSceneManager* scene = floorY ? CSceneManager::getInstance() : nullptr;
    std::vector<engine::Vector3> points;
    points.reserve(cells.size());
    for (NodeItem* n : cells) {
        if (floorY) n->pos.y = scene ? scene->getFloorY(n->pos.x, n->pos.z) : 0.0f;
        points.emplace_back(n->pos.x, n->pos.y, n->pos.z);
    }
    int earlier = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i]->isRun = true;
        if (i + 1 < cells.size()) {
            const int step = cells[i]->gCost - cells[i + 1]->gCost;
            if (i > 0 && earlier != 0 && earlier != step) cells[i]->isRun = false;
            earlier = step;
        }
    }
    return points;
}

bool CAPathFindPath::Search(CAPathGrid& g, NodeItem* start, NodeItem* end) {
    const uint32_t stamp = g.NextSearchStamp();
    constexpr Entry kGone{INT_MAX, INT_MAX};
    m_open.clear();
    m_openNodes.clear();
    size_t head = 0;
    size_t live = 0;
    auto append = [&](NodeItem* n) {
        n->openStamp = stamp;
        n->openSlot = static_cast<uint32_t>(m_open.size());
        m_open.push_back({n->fCost(), n->hCost});
        m_openNodes.push_back(n);
        ++live;
    };
    append(start);
    while (live > 0) {
        // The pick, exactly in list order; tombstones never replace a live pick.
        size_t cur = head;
        Entry best = m_open[cur];
        const size_t size = m_open.size();
        const Entry* open = m_open.data();
        for (size_t i = cur + 1; i < size; ++i) {
            if (open[i].f <= best.f && open[i].h < best.h) {
                best = open[i];
                cur = i;
            }
        }
        NodeItem* current = m_openNodes[cur];
        m_open[cur] = kGone;
        --live;
        current->openStamp = 0;
        current->closeStamp = stamp;
        ++expanded;
        if (current == end) return true;
        while (head < m_open.size() && m_open[head].f == INT_MAX) ++head;
        if (m_open.size() > 64 && m_open.size() - live > live) {
            // Close up: drop the tombstones, keeping the order.
            size_t w = 0;
            for (size_t r = head; r < m_open.size(); ++r) {
                if (m_open[r].f == INT_MAX) continue;
                m_open[w] = m_open[r];
                m_openNodes[w] = m_openNodes[r];
                m_openNodes[w]->openSlot = static_cast<uint32_t>(w);
                ++w;
            }
            m_open.resize(w);
            m_openNodes.resize(w);
            head = 0;
        }

        for (int dx = -1; dx <= 1; ++dx) {
            for (int dz = -1; dz <= 1; ++dz) {
                if (dx == 0 && dz == 0) continue;
                NodeItem* n = g.Cell(current->x + dx, current->y + dz);
                if (!n || n->isWall || n->closeStamp == stamp) continue;
                const int newG = current->gCost + ((dx != 0 && dz != 0) ? 14 : 10);
                const bool open = n->openStamp == stamp;
                if (newG < n->gCost || !open) {
                    n->gCost = newG;
                    n->hCost = getDistanceNodes(*n, *end);
                    n->parent = current;
                    if (open)
                        m_open[n->openSlot] = {n->fCost(), n->hCost};
                    else
                        append(n);
                }
            }
        }
    }
    return false;
}
