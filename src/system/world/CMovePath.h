#pragma once
// The move-path checker. Least form: no walk grid is loaded, only the wall
// cells set on it; a step to a cell that is not a wall always has a path.

#include <set>
#include <utility>

#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"

class CMovePath : public engine::SwitchableComponent {
public:
    static engine::Ref<CMovePath> g_instance;
    // Added to the main camera's object when missing.
    static CMovePath* getInstance();

    // False when the end's cell is a wall; otherwise whether a path exists.
    bool isCanMovePoint(engine::Vector3 start, engine::Vector3 end) const;
    void SetWall(int x, int z, bool wall);

private:
    std::set<std::pair<int, int>> m_walls;
};
