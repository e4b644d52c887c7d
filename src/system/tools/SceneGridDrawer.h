#pragma once
// Outlines the walkable ground of a scene for a developer: samples a square
// of cells from the world origin with downward rays, on "monsterArea" (the
// walkable ground) and then "Map" (any ground), and draws every walkable
// cell as a flat green wire box in the developer drawing pass. Placed by a
// scene; resampled when resetNow is set.

#include <cstdint>
#include <vector>

#include "engine/ComponentFields.h"
#include "engine/DebugDrawer.h"
#include "engine/SwitchableComponent.h"

class SceneGridDrawer : public engine::SwitchableComponent, public engine::DebugDrawer {
public:
    static void DeclareFields(engine::Fields<SceneGridDrawer>& f);

    // Cells a side; a larger side than the walk grid accepts is refused.
    int32_t radius = 200;
    bool resetNow = false;
    // Row-major [radius][radius]: 1 walkable, 0 blocked ground, -1 no ground;
    // heights of walkable cells, 0 elsewhere.
    std::vector<int32_t> m_gridWalkble;
    std::vector<float> m_gridHeight;

    // The side the grids were sampled with.
    int32_t SampledSide() const { return m_side; }
    int32_t Walkable(int i, int j) const { return m_gridWalkble[Index(i, j)]; }
    float Height(int i, int j) const { return m_gridHeight[Index(i, j)]; }
    // Samples every cell at once.
    void Sample();

    void OnDebugDraw() override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    size_t Index(int i, int j) const { return static_cast<size_t>(i) * static_cast<size_t>(m_side) + size_t(j); }
    int32_t m_side = 0;
};
