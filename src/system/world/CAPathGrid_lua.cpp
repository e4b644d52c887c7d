/*
 * Binds the walk grid and its cells to Lua. Cells reach scripts as shared handles, and so does a
 * cell's parent, which is null when there is none or its block is gone. Writes to isWall and uid
 * go through setters that can move the grid's wall version.
 */
#include "script/Class.h"
#include "system/world/CAPathGrid.h"

void RegisterCAPathGrid(lua_State* L) {
    using G = CAPathGrid;
    using N = G::NodeItem;
    script::Class<N>(L, "CAPathGrid.NodeItem")
        // A script's change of a wall or occupant counts as a change of the grid.
        .Property(
            "isWall", [](const N& n) { return n.isWall; },
            [](N& n, bool v) {
                // Compared before the write, while the old value is still there; writing an equal
                // value leaves the version alone, so it gives no cause to repeat a failed search.
                if (n.isWall != v && G::g_Instance) G::g_Instance->TouchWalls();
                // Goes through WallFlag, which also updates the grid's flag array.
                n.isWall = v;
            })
        .ReadOnlyField("isWallStatic", &N::isWallStatic)
        .Field("isRun", &N::isRun)
        .Field("pos", &N::pos)
        .ReadOnlyField("x", &N::x)
        .ReadOnlyField("y", &N::y)
        .Field("gCost", &N::gCost)
        .Field("hCost", &N::hCost)
        .Property(
            "uid", [](const N& n) { return n.uid; },
            [](N& n, uint32_t v) {
                if (n.uid != v && G::g_Instance) G::g_Instance->TouchWalls();
                n.uid = v;
            })
        .Property("fCost", [](const N& n) { return n.fCost(); })
        .Property("parent", [](const N& n) { return n.parent ? n.parent->Handle() : std::shared_ptr<N>(); })
        .MetaMethod("__tostring", [](const N& n) { return n.ToString(); });
    script::Class<G>(L, "CAPathGrid")
        .StaticMethod("getInstance", [] { return engine::Ref<G>(G::getInstance()); })
        .StaticProperty("g_Instance", [] { return G::g_Instance; })
        .StaticField("MAX_GRID_SIDE", &G::MAX_GRID_SIDE)
        .Method("InitGrid", &G::InitGrid)
        .Method("getItem", &G::getItem)
        .Method("getNeibourhood", &G::getNeibourhood)
        .Method("GetNearbyGrid", &G::GetNearbyGrid)
        .Method("changeItemWall", &G::changeItemWall)
        .Method("changeItemUID", &G::changeItemUID)
        .Field("LAYER_WALL", &G::LAYER_WALL)
        .Field("UPDATE_RANGE", &G::UPDATE_RANGE);
}
