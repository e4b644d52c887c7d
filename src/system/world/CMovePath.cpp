/*
 * Tells whether a walk between two points is possible, with a cheap look at the end cell before
 * the full path search.
 */
#include "system/world/CMovePath.h"

#include <exception>

#include "system/core/scene/ManagerHost.h"
#include "system/world/CAPathFindPath.h"
#include "system/world/CAPathGrid.h"

engine::Ref<CMovePath> CMovePath::g_instance;

CMovePath* CMovePath::getInstance() { return ManagerOnMainCamera(g_instance); }

bool CMovePath::isCanMovePoint(engine::Vector3 pStratPos, engine::Vector3 pEndPos) const {
    CAPathGrid* grid = CAPathGrid::getInstance();
    if (grid) {
        // A wall refuses whichever uid the cell carries; an end without a cell is left to the
        // search.
        if (const CAPathGrid::NodeItem* end = grid->CellAt(pEndPos); end && (end->isWall || end->isWallStatic))
            return false;
    }
    CAPathFindPath* finder = CAPathFindPath::getInstance();
    if (!finder) return false;
    try {
        return finder->FindingPath(pStratPos, pEndPos).has_value();
    } catch (const std::exception&) {
        // A search that throws counts as no path.
        return false;
    }
}
