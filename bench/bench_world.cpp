// The world's hot paths, each beside a yardstick in the same run:
//  - A* on the walk grid against a binary-heap A* with the same costs and
//    neighbours written here, on generated 256 and 512 maps (30% random
//    walls, a maze) to reachable and walled targets; expansions reported;
//  - the floor height of 1,000 moving avatars per frame, against reading
//    the same cells straight from an array;
//  - the moving-obstacle window with 500 avatars, against a loop that marks
//    500 cells of a plain array;
//  - ray casts among 10,000 colliders, against testing 100 colliders one by one;
//  - the path follower's frame with a blocked, unreachable destination on a
//    512 map, against the one search around it that each frame would run
//    again if a failed search were not remembered;
//  - 500 avatars moving along paths, stacked three to a start or each on a
//    start of its own, against advancing 500 points in an array.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/BoxCollider.h"
#include "engine/CapsuleCollider.h"
#include "engine/CharacterController.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeightFieldCollider.h"
#include "engine/LayerNames.h"
#include "engine/Physics.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "system/core/settings/GlobalPath.h"
#include "system/world/CAPathFindPath.h"
#include "system/world/CAPathGrid.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CPlayerStep.h"
#include "system/world/CSceneManager.h"

namespace {

using engine::Vector3;

// Gives each benchmark an empty engine and no singletons left over from the one before. The layer
// numbers named here are the ones the scenes below pass to SetLayer. The camera is marked to
// survive scene loads because the floor scene calls LoadScene afterwards.
void FreshEngine() {
    engine::Engine::Reset();
    engine::RegisterEngineComponents();
    engine::LayerNames::SetLayerName(8, "Avatar");
    engine::LayerNames::SetLayerName(9, "Map");
    engine::LayerNames::SetLayerName(10, "Wall");
    GlobalPath::ResetForTests();
    // Set after the reset, so the value holds whatever the reset does.
    GlobalPath::is_lua_encry = false;
    CAPathGrid::g_Instance.reset();
    CAPathFindPath::g_instance.reset();
    CAPathFindPath::grid.reset();
    CSceneManager::g_instance.reset();
    CAvatarManager::g_instance.reset();
    CPlayerStep::g_instance.reset();
    engine::GameObject::DontDestroyOnLoad(engine::GameObject::Create("Main Camera"));
}

// ---- A*

// '#' wall, '.' open; row = X, column = Z.
using Map = std::vector<std::string>;

// Draws each cell on its own with the given wall probability. The same seed gives the same map, so
// the grid search and its yardstick work on equal input.
Map RandomMap(int side, double wallShare, uint32_t seed) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution wall(wallShare);
    Map m(static_cast<size_t>(side), std::string(static_cast<size_t>(side), '.'));
    for (auto& row : m)
        for (char& c : row) c = wall(rng) ? '#' : '.';
    // The two corners are opened after the random fill because MakeCase starts at (1, 1) and first
    // aims at (side - 2, side - 2).
    m[1][1] = '.';
    m[static_cast<size_t>(side - 2)][static_cast<size_t>(side - 2)] = '.';
    return m;
}

// A maze with corridors one cell wide (recursive backtracking on odd cells).
Map MazeMap(int side, uint32_t seed) {
    Map m(static_cast<size_t>(side), std::string(static_cast<size_t>(side), '#'));
    std::mt19937 rng(seed);
    // Holds the way from the start to the current cell; popping it steps back to the last cell
    // that may still have an uncarved neighbour.
    std::vector<std::pair<int, int>> stack{{1, 1}};
    m[1][1] = '.';
    while (!stack.empty()) {
        auto [x, z] = stack.back();
        // Steps of two keep the walk on odd cells, which leaves a wall cell between neighbouring
        // corridors.
        std::pair<int, int> dirs[] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
        std::shuffle(std::begin(dirs), std::end(dirs), rng);
        bool moved = false;
        for (auto [dx, dz] : dirs) {
            const int nx = x + dx, nz = z + dz;
            // Keeps the outer border solid. With side 256 the limit is 255, so the last cells
            // carved this way have index 253.
            if (nx <= 0 || nz <= 0 || nx >= side - 1 || nz >= side - 1) continue;
            if (m[static_cast<size_t>(nx)][static_cast<size_t>(nz)] != '#') continue;
            // Opens the wall between the two cells as well: going from (1, 1) by (2, 0) opens (2,
            // 1) and then (3, 1).
            m[static_cast<size_t>(x + dx / 2)][static_cast<size_t>(z + dz / 2)] = '.';
            m[static_cast<size_t>(nx)][static_cast<size_t>(nz)] = '.';
            stack.push_back({nx, nz});
            moved = true;
            break;
        }
        // A dead end goes back one cell. The loop ends once the start itself is popped, when no
        // carved cell has an untouched neighbour left.
        if (!moved) stack.pop_back();
    }
    return m;
}

// Writes the map as a Lua table with 0 for a wall and 1 for an open cell, so the row ".#" becomes
// "{1,0},".
std::string GridText(const Map& m) {
    std::string out = "return {\n";
    for (const std::string& r : m) {
        out += "{";
        for (size_t j = 0; j < r.size(); ++j) out += (j ? "," : "") + std::string(r[j] == '#' ? "0" : "1");
        out += "},\n";
    }
    return out + "}\n";
}

// The yardstick: A* with a binary heap (lazy deletion), the same 8
// neighbours, step costs 10 and 14 and octile distance.
struct HeapAStar {
    int side = 0;
    std::vector<uint8_t> wall;
    // Cost from the start, valid only where seenStamp equals the current stamp; other entries are
    // left over from earlier searches.
    std::vector<int> g;
    // A cell counts as closed or seen only if its entry equals stamp. Raising stamp thus clears
    // both arrays at once, without the cost of refilling them for each search.
    std::vector<uint32_t> closedStamp, seenStamp;
    uint32_t stamp = 0;
    size_t expanded = 0;

    // Copies the walls out of the map, so a later change to the map is not noticed; MakeCase
    // builds a new object after each change. The map must be square.
    explicit HeapAStar(const Map& m) : side(static_cast<int>(m.size())) {
        const size_t n = static_cast<size_t>(side) * static_cast<size_t>(side);
        wall.resize(n);
        g.resize(n);
        closedStamp.resize(n);
        seenStamp.resize(n);
        for (int x = 0; x < side; ++x)
            for (int z = 0; z < side; ++z) wall[Idx(x, z)] = m[static_cast<size_t>(x)][static_cast<size_t>(z)] == '#';
    }
    // Row by row, x first: with side 256 the cell (2, 3) is at 2 * 256 + 3 = 515.
    size_t Idx(int x, int z) const {
        return static_cast<size_t>(x) * static_cast<size_t>(side) + static_cast<size_t>(z);
    }
    // Takes the diagonal steps first and the straight rest after. For distances 5 and 2 that is 2
    // diagonals and 3 straight steps: 28 + 30 = 58. It never exceeds the true cost, which the
    // early return in Find relies on.
    static int H(int x, int z, int ex, int ez) {
        const int dx = std::abs(x - ex), dz = std::abs(z - ez), lo = std::min(dx, dz);
        return 14 * lo + 10 * (std::max(dx, dz) - lo);
    }
    // Returns the cost of the cheapest path in units of 10 per straight step, or -1 if there is
    // none. expanded is left holding the number of cells closed by this search.
    int Find(int sx, int sz, int ex, int ez) {
        ++stamp;
        expanded = 0;
        // A walled target is refused before any cell is expanded, so expanded stays 0 in that
        // case.
        if (wall[Idx(ex, ez)]) return -1;
        struct Open {
            int f, h;
            int x, z;
            // With std::greater the queue yields the lowest f first and, among equals, the lowest
            // h, which is the cell estimated nearer the target.
            bool operator>(const Open& o) const { return f != o.f ? f > o.f : h > o.h; }
        };
        std::priority_queue<Open, std::vector<Open>, std::greater<>> open;
        g[Idx(sx, sz)] = 0;
        seenStamp[Idx(sx, sz)] = stamp;
        open.push({H(sx, sz, ex, ez), H(sx, sz, ex, ez), sx, sz});
        while (!open.empty()) {
            const Open cur = open.top();
            open.pop();
            const size_t ci = Idx(cur.x, cur.z);
            // A cell is pushed again whenever a cheaper way to it is found. The cheapest entry is
            // popped first, and the older ones are dropped here.
            if (closedStamp[ci] == stamp) continue;
            closedStamp[ci] = stamp;
            ++expanded;
            // The target is accepted when popped, not when first seen; only then can no other open
            // cell lead to it more cheaply.
            if (cur.x == ex && cur.z == ez) return g[ci];
            for (int dx = -1; dx <= 1; ++dx)
                for (int dz = -1; dz <= 1; ++dz) {
                    if (!dx && !dz) continue;
                    const int nx = cur.x + dx, nz = cur.z + dz;
                    if (nx < 0 || nz < 0 || nx >= side || nz >= side) continue;
                    const size_t ni = Idx(nx, nz);
                    if (wall[ni] || closedStamp[ni] == stamp) continue;
                    // A diagonal costs 14 even when it passes between two walls; only the cell
                    // being entered is tested.
                    const int ng = g[ci] + (dx && dz ? 14 : 10);
                    // The stamp has to be tested before g, since an unseen cell still holds a cost
                    // from an earlier search.
                    if (seenStamp[ni] == stamp && ng >= g[ni]) continue;
                    seenStamp[ni] = stamp;
                    g[ni] = ng;
                    const int h = H(nx, nz, ex, ez);
                    open.push({ng + h, h, nx, nz});
                }
        }
        return -1;
    }
};

// Start and target are cell indices, x for the row and z for the column.
struct AStarCase {
    Map map;
    int sx, sz, ex, ez;
};

// kind 0: 30% random walls, 1: maze; target 0: reachable corner, 1: a walled cell.
AStarCase MakeCase(int side, int kind, int target) {
    AStarCase c;
    c.map = kind == 0 ? RandomMap(side, 0.3, 42) : MazeMap(side, 42);
    c.sx = 1;
    c.sz = 1;
    c.ex = side - 2;
    c.ez = side - 2;
    if (kind == 0) {
        // A corner the start can reach: the farthest open cell of its region.
        HeapAStar probe(c.map);
        // Each failed search opens the two cells beside the target, then moves the target onto the
        // one in the previous row. From (254, 254) it opens (254, 253) and (253, 254) and tries
        // (253, 254) next, so the target is always an open cell.
        while (probe.Find(c.sx, c.sz, c.ex, c.ez) < 0) {
            c.map[static_cast<size_t>(c.ex)][static_cast<size_t>(c.ez - 1)] = '.';
            c.map[static_cast<size_t>(c.ex - 1)][static_cast<size_t>(c.ez)] = '.';
            // The probe holds its own copy of the walls, so it has to be rebuilt to see the cells
            // just opened.
            probe = HeapAStar(c.map);
            --c.ex;
        }
    } else if (c.map[static_cast<size_t>(c.ex)][static_cast<size_t>(c.ez)] == '#') {
        // With an even side the corner has even indices, which the maze never carves. For 256 the
        // target moves from (254, 254) to (253, 253), an odd cell that is open.
        --c.ex;
        --c.ez;
    }
    if (target == 1) {
        // A wall cell next to the target.
        for (int x = c.ex; x > 0; --x)
            if (c.map[static_cast<size_t>(x)][static_cast<size_t>(c.ez)] == '#') {
                // The first wall met going back along the column becomes the target. If there were
                // none, the open target would stay.
                c.ex = x;
                break;
            }
    }
    return c;
}

void BM_AStar_Grid(benchmark::State& state) {
    FreshEngine();
    const AStarCase c =
        MakeCase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    CAPathGrid* grid = CAPathGrid::getInstance();
    CAPathFindPath* finder = CAPathFindPath::getInstance();
    if (!grid || !finder || !grid->LoadGridText(GridText(c.map), "bench")) {
        state.SkipWithError("no grid");
        return;
    }
    // Adding a half puts both points in the middle of their cells, away from the borders.
    const Vector3 s(c.sx + 0.5f, 0, c.sz + 0.5f), e(c.ex + 0.5f, 0, c.ez + 0.5f);
    size_t points = 0;
    for (auto _ : state) {
        auto path = finder->FindOn(*grid, s, e, false);
        // No path counts as 0 points.
        points = path ? path->size() : 0;
        benchmark::DoNotOptimize(path);
    }
    state.counters["expanded"] = static_cast<double>(finder->expanded);
    state.counters["path_cells"] = static_cast<double>(points);
    engine::Engine::Reset();
}

void BM_AStar_HeapYardstick(benchmark::State& state) {
    const AStarCase c =
        MakeCase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    // Built outside the loop, so the array allocations are not timed; the open queue is still
    // created anew in each search.
    HeapAStar a(c.map);
    int cost = 0;
    for (auto _ : state) {
        cost = a.Find(c.sx, c.sz, c.ex, c.ez);
        benchmark::DoNotOptimize(cost);
    }
    state.counters["expanded"] = static_cast<double>(a.expanded);
    state.counters["cost"] = cost;
}

// Registers 2 x 2 x 2 = 8 cases. The order side, maze, walled must match the range(0) to range(2)
// arguments passed to MakeCase, and both benchmarks share it so their rows can be compared.
void AStarArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"side", "maze", "walled"});
    for (int side : {256, 512})
        for (int kind : {0, 1})
            for (int target : {0, 1}) b->Args({side, kind, target});
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_AStar_Grid)->Apply(AStarArgs);
BENCHMARK(BM_AStar_HeapYardstick)->Apply(AStarArgs);

// ---- floor height of 1,000 moving avatars

constexpr int kMapSide = 512;
constexpr int kAvatars = 1000;

struct FloorScene {
    // avatars, pos and vel share one index per avatar. The loops keep the position in pos and
    // write it to the transform, so they never read it back.
    std::vector<engine::Ref<engine::Transform>> avatars;
    std::vector<Vector3> pos, vel;
    std::vector<float> heights;  // the yardstick's array, the grid's values
};

// Builds the same scene for both floor benchmarks from a fixed seed. If the height grid cannot be
// set up, the scene comes back without avatars, which the caller can test for.
FloorScene BuildFloorScene() {
    FreshEngine();
    FloorScene s;
    // Heights 2..6 with one cell in ten holding none (the ray decides there).
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> h(2, 6);
    std::string text = "h\n";
    s.heights.resize(static_cast<size_t>(kMapSide) * kMapSide);
    for (int x = 0; x < kMapSide; ++x) {
        text += "[";
        for (int z = 0; z < kMapSide; ++z) {
            // The zeros form a regular pattern, for example at (0, 0) and at (1, 7), where 31 +
            // 119 = 150. Any ten neighbouring cells of a row contain exactly one.
            const float v = (x * 31 + z * 17) % 10 == 0 ? 0.0f : h(rng);
            // The same value goes into the array and into the text, which keeps six decimals.
            s.heights[static_cast<size_t>(x) * kMapSide + static_cast<size_t>(z)] = v;
            text += (z ? "," : "") + std::to_string(v);
        }
        text += "],\n";
    }
    text += "end\n";
    engine::SceneManager::RegisterScene("lv_bench", nlohmann::json::object({{"objects", nlohmann::json::array()}}));
    engine::SceneManager::LoadScene("lv_bench");
    engine::Resources::Register("luaScript/public/map/lv_bench_height", text);
    CSceneManager* mgr = CSceneManager::getInstance();
    if (!mgr || !mgr->InitGrid()) return s;
    // The map's own floor for the cells without height.
    auto terrain = engine::GameObject::Create("terrain");
    terrain->SetLayer(9);
    auto field = terrain->AddComponent<engine::HeightFieldCollider>();
    // The 65 x 65 samples must match the length of the vector given to SetHeights. They are all
    // equal, so this floor is flat.
    field->SetResolution(65, 65);
    field->SetSize({kMapSide, 1, kMapSide});
    field->SetHeights(std::vector<float>(65 * 65, 3.0f));
    std::uniform_real_distribution<float> p(1, kMapSide - 1), v(-0.2f, 0.2f);
    for (int i = 0; i < kAvatars; ++i) {
        auto go = engine::GameObject::Create("avatar");
        go->SetLayer(8);
        go->GetTransform()->SetPosition({p(rng), 3, p(rng)});
        auto cc = go->AddComponent<engine::CharacterController>();
        cc->SetHeight(1.8f);
        s.avatars.emplace_back(go->GetTransform());
        s.pos.push_back(go->GetTransform()->GetPosition());
        // Velocities are units per frame, at most 0.2 along each axis.
        s.vel.push_back({v(rng), 0, v(rng)});
    }
    return s;
}

// Moves first and turns round afterwards, without clamping. A point can therefore pass the 1 or
// 511 limit by about one step of 0.2, which still leaves its cell index within 0 to 511.
void Advance(Vector3& p, Vector3& v) {
    p += v;
    if (p.x < 1 || p.x > kMapSide - 1) v.x = -v.x;
    if (p.z < 1 || p.z > kMapSide - 1) v.z = -v.z;
}

void BM_FloorY_1000MovingAvatars(benchmark::State& state) {
    FloorScene s = BuildFloorScene();
    if (s.avatars.empty()) {
        state.SkipWithError("no height grid");
        return;
    }
    float sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < s.avatars.size(); ++i) {
            Advance(s.pos[i], s.vel[i]);
            s.pos[i].y = CSceneManager::getFloorY(s.pos[i].x, s.pos[i].z);
            // Moving the transform is part of the measured frame; the yardstick does it too, so
            // the two differ only in how the height is found.
            s.avatars[i]->SetPosition(s.pos[i]);
            sum += s.pos[i].y;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetLabel("per frame of 1,000 avatars");
    engine::Engine::Reset();
}

void BM_FloorY_ArrayYardstick(benchmark::State& state) {
    FloorScene s = BuildFloorScene();
    float sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < s.avatars.size(); ++i) {
            Advance(s.pos[i], s.vel[i]);
            // The cell index is the floored position: x = 12.7 reads row 12.
            const int x = static_cast<int>(std::floor(s.pos[i].x)), z = static_cast<int>(std::floor(s.pos[i].z));
            s.pos[i].y = s.heights[static_cast<size_t>(x) * kMapSide + static_cast<size_t>(z)];
            s.avatars[i]->SetPosition(s.pos[i]);
            sum += s.pos[i].y;
        }
    }
    benchmark::DoNotOptimize(sum);
    engine::Engine::Reset();
}
BENCHMARK(BM_FloorY_1000MovingAvatars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorY_ArrayYardstick)->Unit(benchmark::kMicrosecond);

// ---- the obstacle window with 500 avatars

void BM_ObstacleWindow_500Avatars(benchmark::State& state) {
    FreshEngine();
    CAPathGrid* grid = CAPathGrid::getInstance();
    grid->InitGridFor("none");  // learns the "Wall" layer
    // A map without walls, so the obstacles in it come from the avatars alone.
    if (!grid->LoadGridText(GridText(Map(256, std::string(256, '.'))), "bench")) {
        state.SkipWithError("no grid");
        return;
    }
    CAvatarManager* reg = CAvatarManager::getInstance();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> near(100, 156);  // around the player, window and beyond
    for (uint32_t id = 1; id <= 500; ++id) {
        auto go = engine::GameObject::Create("a");
        go->SetLayer(10);
        // The first avatar stands in the middle of the map and is registered as the player's own
        // below; the others are spread over 56 x 56 units around it.
        go->GetTransform()->SetPosition(id == 1 ? Vector3(128, 0, 128) : Vector3(near(rng), 0, near(rng)));
        auto a = go->AddComponent<CAvatar>();
        a->uid = id;
        a->m_transform = engine::Ref<engine::Transform>(go->GetTransform());
        // Avatars are entered in the registry by hand, under the same number as their uid.
        reg->m_dicAvatar[id] = a;
        if (id == 1) reg->m_myselfAvatar = a;
    }
    // Nobody moves between passes, so each iteration handles the same positions.
    for (auto _ : state) grid->UpdateObstacles();
    state.SetLabel("per frame");
    engine::Engine::Reset();
}

void BM_ObstacleWindow_ArrayYardstick(benchmark::State& state) {
    // Zero marks a free cell; any other value is the avatar's index plus one.
    std::vector<uint32_t> cells(256 * 256);
    std::vector<Vector3> pos;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> near(100, 156);
    for (int i = 0; i < 500; ++i) pos.push_back({near(rng), 0, near(rng)});
    for (auto _ : state) {
        // Clears the cells within 18 of the centre 128 on each axis, which is 37 x 37 = 1,369
        // cells per pass.
        for (int x = 110; x <= 146; ++x)
            for (int z = 110; z <= 146; ++z) cells[static_cast<size_t>(x) * 256 + static_cast<size_t>(z)] = 0;
        for (size_t i = 0; i < pos.size(); ++i) {
            const auto x = static_cast<size_t>(pos[i].x), z = static_cast<size_t>(pos[i].z);
            // The first avatar on a cell keeps it. Storing i + 1 keeps avatar 0 distinct from a
            // free cell.
            if (!cells[x * 256 + z]) cells[x * 256 + z] = static_cast<uint32_t>(i + 1);
        }
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_ObstacleWindow_500Avatars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObstacleWindow_ArrayYardstick)->Unit(benchmark::kMicrosecond);

// ---- ray casts among many colliders

std::vector<engine::Ref<engine::Collider>> Scatter(int count, float spread) {
    std::mt19937 rng(11);
    // spread is half the side of the area, so 250 covers 500 x 500 units. Centres lie between
    // heights 0 and 4, below the rays' start at 20.
    std::uniform_real_distribution<float> p(-spread, spread), size(0.5f, 3), y(0, 4);
    std::vector<engine::Ref<engine::Collider>> out;
    for (int i = 0; i < count; ++i) {
        auto go = engine::GameObject::Create("c");
        go->GetTransform()->SetPosition({p(rng), y(rng), p(rng)});
        // Odd indices become boxes and even ones capsules, so half the colliders are of each kind.
        if (i % 2) {
            auto b = go->AddComponent<engine::BoxCollider>();
            b->SetSize({size(rng), size(rng), size(rng)});
            out.emplace_back(b);
        } else {
            auto c = go->AddComponent<engine::CapsuleCollider>();
            // Scales the drawn size down to a radius of 0.15 to 0.9.
            c->SetRadius(size(rng) * 0.3f);
            out.emplace_back(c);
        }
    }
    return out;
}

// Picking rays: from a camera-like height down onto the area, and level ones.
std::vector<engine::Ray> Rays(float spread) {
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> p(-spread, spread), d(-1, 1);
    std::vector<engine::Ray> rays;
    for (int i = 0; i < 256; ++i) {
        const Vector3 o(p(rng), 20, p(rng));
        // Three rays in four point steeply down; each fourth one is nearly level, sinking only
        // slightly.
        rays.emplace_back(o, i % 4 ? Vector3(d(rng) * 0.5f, -1, d(rng) * 0.5f) : Vector3(d(rng), -0.05f, d(rng)));
    }
    return rays;
}

void BM_Raycast_10000Colliders(benchmark::State& state) {
    FreshEngine();
    // Density as a map would have it: 10,000 colliders over 500 x 500 units.
    auto colliders = Scatter(10000, 250);
    const auto rays = Rays(250);
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        engine::RaycastHit hit;
        // Cycles through the 256 prepared rays, so creating rays is not timed.
        hits += engine::Physics::Raycast(rays[i++ % rays.size()], &hit, 100.0f) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    // Share of rays that hit something; it shows how far this run and the yardstick do comparable
    // work.
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    // The references are dropped before the engine is reset.
    colliders.clear();
    engine::Engine::Reset();
}

void BM_Raycast_BruteForce100Yardstick(benchmark::State& state) {
    FreshEngine();
    // 100 colliders over 2,500 square units and 10,000 over 250,000 both give 0.04 per square
    // unit.
    auto colliders = Scatter(100, 25);  // the same density over 50 x 50 units
    const auto rays = Rays(25);
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const engine::Ray& ray = rays[i++ % rays.size()];
        float best = 100.0f;
        bool found = false;
        for (const auto& c : colliders) {
            float t;
            Vector3 n;
            // best goes in as the length limit and shrinks with each hit, so later colliders are
            // tested only up to the nearest hit so far.
            if (c->Raycast(ray, best, t, n)) {
                best = t;
                found = true;
            }
        }
        hits += found ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    colliders.clear();
    engine::Engine::Reset();
}
BENCHMARK(BM_Raycast_10000Colliders);
BENCHMARK(BM_Raycast_BruteForce100Yardstick);

}  // namespace

// ---- the path follower with a blocked destination

// A 512 map, the player walking toward a destination taken by another
// avatar inside a closed ring of occupied cells: every free cell next to the
// destination is unreachable, so each search around it explores the map.
struct BlockedWalk {
    // grid and step stay null when the setup fails, and the benchmarks test step before using the
    // rest.
    CAPathGrid* grid = nullptr;
    CPlayerStep* step = nullptr;
    Vector3 player{10.5f, 0, 10.5f}, dest{400.5f, 0, 400.5f};
};

// The order matters: the path is found and started while the map is still open, and only then is
// the destination closed off. Blocking it first would leave no path for the follower to walk.
BlockedWalk BuildBlockedWalk() {
    FreshEngine();
    BlockedWalk w;
    w.grid = CAPathGrid::getInstance();
    if (!w.grid || !w.grid->LoadGridText(GridText(Map(512, std::string(512, '.'))), "bench")) return {};
    auto go = engine::GameObject::Create("me");
    go->GetTransform()->SetPosition(w.player);
    auto me = go->AddComponent<CAvatar>();
    // The player gets uid 1, so the 99 put on the destination below marks somebody else.
    me->setAvatarUid(1);
    w.step = CPlayerStep::getInstance();
    w.step->isCallLua = false;
    w.step->SetAvatar(me.get());
    auto path = CAPathFindPath::getInstance()->FindingPath(w.player, w.dest);
    if (!path) return {};
    w.step->APathMove(*path, 0, w.player);
    w.grid->changeItemWall(w.grid->getItem(w.dest), true);
    w.grid->changeItemUID(w.grid->getItem(w.dest), 99);
    // Only cells exactly two away are closed: 25 - 9 = 16 cells from (398, 398) to (402, 402). The
    // 8 free cells inside have no way out, not even diagonally.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dz = -2; dz <= 2; ++dz)
            if (std::max(std::abs(dx), std::abs(dz)) == 2)
                w.grid->changeItemWall(w.grid->Cell(400 + dx, 400 + dz)->Handle(), true);
    return w;
}

void BM_PlayerStep_BlockedDestination512(benchmark::State& state) {
    BlockedWalk w = BuildBlockedWalk();
    if (!w.step) {
        state.SkipWithError("no grid");
        return;
    }
    w.step->onUpdate();  // the first frame searches
    // Taken after the warm-up frame, so the counter below shows only searches made by the measured
    // frames; 0 means the failed search was not repeated.
    const uint64_t searches = w.step->searchCount;
    for (auto _ : state) w.step->onUpdate();
    state.counters["searches after the first frame"] = static_cast<double>(w.step->searchCount - searches);
    state.SetLabel("per frame after the first");
    engine::Engine::Reset();
}

void BM_PlayerStep_SearchAroundYardstick(benchmark::State& state) {
    BlockedWalk w = BuildBlockedWalk();
    if (!w.step) {
        state.SkipWithError("no grid");
        return;
    }
    // Uses the same start and destination as the follower, so this is the price of one such
    // search.
    for (auto _ : state) benchmark::DoNotOptimize(w.grid->GetNearbyGrid(w.player, w.dest, CPlayerStep::NEAR_RANGE));
    state.SetLabel("one search around the destination");
    engine::Engine::Reset();
}
BENCHMARK(BM_PlayerStep_BlockedDestination512)->Unit(benchmark::kMicrosecond);
// The iteration count is fixed at five rather than left to the library.
BENCHMARK(BM_PlayerStep_SearchAroundYardstick)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- 500 avatars moving along paths

constexpr int kMovers = 500;
constexpr float kFrame = 1.0f / 30.0f;

// A square loop of 40 cells a side, started at a different point by each.
std::vector<Vector3> Loop(int offset) {
    std::vector<Vector3> pts;
    for (int i = 0; i < 160; ++i) {
        // side is the edge of the square and t the place along it. With offset 50 the first point
        // has k = 50, side 1 and t = 10, which gives (40.5, 10.5). Neighbouring points are one
        // unit apart, also across corners and from the last back to the first.
        const int k = (i + offset) % 160, side = k / 40, t = k % 40;
        const float x = side == 0 ? t : side == 1 ? 40 : side == 2 ? 40 - t : 0;
        const float z = side == 0 ? 0 : side == 1 ? t : side == 2 ? 40 : 40 - t;
        pts.push_back({x + 0.5f, 0, z + 0.5f});
    }
    return pts;
}

// The loop moved away by (dx, dz).
std::vector<Vector3> Shifted(std::vector<Vector3> pts, float dx, float dz) {
    // pts is a copy, so the caller's points are not changed.
    for (Vector3& p : pts) p += Vector3(dx, 0, dz);
    return pts;
}

// Three avatars start on each point of one loop (so they push each other
// all the time), or, spread, every avatar on a point of its own: every
// second point of seven loops side by side, as a game places them.
void RunMovers(benchmark::State& state, bool spread) {
    // Sets up the avatars and their paths, runs one engine frame, then times a pass that calls
    // each motion's onUpdate directly.
    FreshEngine();
    std::vector<CMoveMotion*> motions;
    std::vector<std::vector<Vector3>> loops;
    for (int i = 0; i < kMovers; ++i) {
        auto go = engine::GameObject::Create("a");
        // Spread: avatar 85 starts at point 10 of loop 1, shifted by 50, and as a loop is 40 wide
        // the loops do not touch. Stacked: 500 avatars over 160 starts give three each, and a
        // fourth on the first 20.
        loops.push_back(spread ? Shifted(Loop((i % 80) * 2), static_cast<float>(i / 80) * 50, 0) : Loop(i % 160));
        go->GetTransform()->SetPosition(loops.back().front());
        auto a = go->AddComponent<CAvatar>();
        a->setAvatarUid(static_cast<uint32_t>(i + 1));
        a->moveMotion->m_characterController = go->AddComponent<engine::CharacterController>();
        a->SetEnabled(false);  // the pass below is the movement, run by hand
        // Plain pointers that own nothing; the avatars keep their motions.
        motions.push_back(a->moveMotion.get());
    }
    engine::Engine::Instance().Frame(kFrame);  // the frame time the steps read
    for (size_t i = 0; i < motions.size(); ++i) motions[i]->setMovePath(loops[i], 0, 160);
    for (auto _ : state) {
        for (size_t i = 0; i < motions.size(); ++i) {
            motions[i]->onUpdate();
            // An avatar that finishes its path starts it again at once, so the number of walkers
            // does not fall during the run.
            if (motions[i]->IsMoveStop()) motions[i]->setMovePath(loops[i], 0, 160);
        }
    }
    state.SetLabel("per frame of 500 avatars");
    engine::Engine::Reset();
}

void BM_Movement_500AvatarsOnPaths(benchmark::State& state) { RunMovers(state, false); }
void BM_Movement_500AvatarsOnPathsSpread(benchmark::State& state) { RunMovers(state, true); }

void BM_Movement_ArrayYardstick(benchmark::State& state) {
    std::vector<Vector3> pos(kMovers), dir(kMovers, Vector3(1, 0, 0));
    // Index of the point each one is heading for; it starts at 1 because the position starts on
    // point 0.
    std::vector<size_t> next(kMovers, 1);
    std::vector<std::vector<Vector3>> loops;
    for (int i = 0; i < kMovers; ++i) loops.push_back(Loop(i % 160)), pos[static_cast<size_t>(i)] = loops.back()[0];
    // At 10 units per second and 30 frames per second a step is a third of a unit, so the one-unit
    // way between two points takes about three passes.
    const float step = kFrame * 10;
    for (auto _ : state) {
        for (size_t i = 0; i < pos.size(); ++i) {
            const Vector3 to = loops[i][next[i]];
            const Vector3 d = to - pos[i];
            const float len = std::sqrt(d.x * d.x + d.z * d.z);
            // Within one step the point is reached exactly and the rest of the step is dropped.
            // This branch also catches a length of zero, which would otherwise be divided by
            // below.
            if (len <= step) {
                pos[i] = to;
                // Wraps from point 159 to 0, so the walk goes round without end.
                next[i] = (next[i] + 1) % loops[i].size();
            } else {
                pos[i] += d * (step / len);
            }
        }
        benchmark::DoNotOptimize(pos.data());
    }
}
BENCHMARK(BM_Movement_500AvatarsOnPaths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Movement_500AvatarsOnPathsSpread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Movement_ArrayYardstick)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
