#include "system/world/CMovePath.h"

#include <cmath>

#include "system/core/scene/ManagerHost.h"

engine::Ref<CMovePath> CMovePath::g_instance;

CMovePath* CMovePath::getInstance() { return ManagerOnMainCamera(g_instance); }

bool CMovePath::isCanMovePoint(engine::Vector3 start, engine::Vector3 end) const {
    (void)start;
    const std::pair<int, int> cell{static_cast<int>(std::floor(end.x)), static_cast<int>(std::floor(end.z))};
    return m_walls.count(cell) == 0;
}

void CMovePath::SetWall(int x, int z, bool wall) {
    if (wall)
        m_walls.insert({x, z});
    else
        m_walls.erase({x, z});
}
