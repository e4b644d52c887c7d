// The walk grid: its map file (and what a bad or hostile one does), the A*
// pick rule on small fixtures, paths on generated maps checked against
// networkx's Dijkstra, the free cell near a target, and the obstacle marks.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/LayerNames.h"
#include "engine/Resources.h"
#include "support/SystemState.h"
#include "support/TempDir.h"
#include "system/core/util/OracleSupport.h"
#include "system/world/CAPathFindPath.h"
#include "system/world/CAPathGrid.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CMovePath.h"

using engine::Vector3;
using Node = CAPathGrid::NodeItem;

namespace {

// Rows of '.' (walkable, 1) and '#' (wall, 0) as a map file: a header line,
// one "{v,v,...}," line a row, a closing line.
std::string MapFile(const std::vector<std::string>& rows, const char* eol = "\n") {
    std::string out = std::string("return {") + eol;
    for (const std::string& r : rows) {
        out += "{";
        for (size_t j = 0; j < r.size(); ++j) out += (j ? "," : "") + std::string(r[j] == '#' ? "0" : "1");
        out += std::string("},") + eol;
    }
    return out + "}" + eol;
}

Vector3 Centre(int x, int z) { return {static_cast<float>(x) + 0.5f, 0, static_cast<float>(z) + 0.5f}; }

class WalkGrid : public support::SystemHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        camera = engine::GameObject::Create("Main Camera");
        grid = CAPathGrid::getInstance();
        finder = CAPathFindPath::getInstance();
        ASSERT_TRUE(grid && finder);
    }
    void TearDown() override {
        CAPathGrid::MAX_GRID_SIDE = 4096;
        EngineHarness::TearDown();
    }
    bool Load(const std::vector<std::string>& rows) { return grid->LoadGridText(MapFile(rows), "test"); }
    std::string Walls() const {
        std::string out;
        for (int x = 0; x < grid->mapWith; ++x) {
            for (int z = 0; z < grid->mapHeight; ++z) {
                const Node* n = grid->Cell(x, z);
                out += n ? (n->isWall ? '#' : '.') : ' ';
            }
            out += '|';
        }
        return out;
    }
    engine::Ref<engine::GameObject> camera;
    CAPathGrid* grid = nullptr;
    CAPathFindPath* finder = nullptr;
};

TEST_F(WalkGrid, CanonicalFileReadsRowsAlongXWithAnAbsentLastColumn) {
    ASSERT_TRUE(Load({"..#", "#.."}));
    EXPECT_EQ(grid->mapWith, 2);
    EXPECT_EQ(grid->mapHeight, 4);  // the first row's trailing comma counts a piece
    EXPECT_EQ(Walls(), "..# |#.. |");
    auto cell = grid->getItem({0.2f, 9, 2.9f});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->ToString(), "isWall=True, isWallStatic=True, isRun=False, pos=(0.50, 0.00, 2.50), uid=0");
    EXPECT_EQ(cell->x, 0);
    EXPECT_EQ(cell->y, 2);
    EXPECT_FALSE(grid->getItem({0.5f, 0, 3.5f}));  // the absent column
    EXPECT_TRUE(grid->getItem({-0.5f, 0, 0.5f}));  // truncated toward zero
    EXPECT_FALSE(grid->getItem({-1.0f, 0, 0.5f}));
    EXPECT_FALSE(grid->getItem({2.0f, 0, 0.5f}));
    EXPECT_FALSE(grid->getItem({std::nanf(""), 0, 0.5f}));
    // Values with white space and a sign: any non-zero is walkable.
    ASSERT_TRUE(grid->LoadGridText("x\n{ 0 ,+7, -3},\n}\n", "t"));
    EXPECT_EQ(Walls(), "#.. |");
}

TEST_F(WalkGrid, CrLfReadsLikeLf) {
    const std::vector<std::string> rows{".#..", "..#.", "#..."};
    ASSERT_TRUE(Load(rows));
    const std::string lf = Walls();
    ASSERT_TRUE(grid->LoadGridText(MapFile(rows, "\r\n"), "crlf"));
    EXPECT_EQ(Walls(), lf);
    EXPECT_EQ(grid->mapHeight, 5);
}

TEST_F(WalkGrid, BadFilesLeaveNoGridAndOneErrorNamingTheFileAndLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* where;
    };
    const std::vector<Case> cases{
        {"short row", "h\n{1,1,1},\n{1,1},\n}\n", "line 3"},
        {"long row", "h\n{1,1,1},\n{1,1,1,1,1},\n}\n", "line 3"},
        {"not an integer", "h\n{1,1,1},\n{1,x,1},\n}\n", "line 3"},
        {"beyond 32 bits", "h\n{1,1,1},\n{1,4294967296,1},\n}\n", "line 3"},
        {"empty value", "h\n{1,,1},\n}\n", "line 2"},
        {"row too short", "h\n{1,1},\n}\n}\n", "line 3"},
        {"fewer than three lines", "h\n{1,1},", "fewer than three"},
        {"no rows", "h\n}\n", "no rows"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load({"...", "..."})) << c.what;
        log.Clear();
        EXPECT_FALSE(grid->LoadGridText(c.text, "public/map/bad")) << c.what;
        EXPECT_EQ(grid->mapWith, 0) << c.what;
        EXPECT_FALSE(grid->getItem({0.5f, 0, 0.5f})) << c.what;
        EXPECT_EQ(log.Count(engine::LogType::Error), 1) << c.what;
        EXPECT_EQ(log.Count("public/map/bad"), 1) << c.what;
        EXPECT_TRUE(log.Contains(c.where)) << c.what;
    }
}

TEST_F(WalkGrid, DimensionCapAndUnsafeLevelNames) {
    CAPathGrid::MAX_GRID_SIDE = 3;
    EXPECT_FALSE(Load({"...", "...", "#.."}));  // 3 rows x (3+1) pieces: one beyond the cap
    EXPECT_EQ(grid->mapWith, 0);
    CAPathGrid::MAX_GRID_SIDE = 4;
    EXPECT_TRUE(Load({"...", "...", "#.."}));
    EXPECT_FALSE(Load({"...", "...", "...", "...", "..."}));
    for (const char* name : {"../x", "a/b", "a\\b", "..", ""}) {
        ASSERT_TRUE(Load({"..."}));
        EXPECT_FALSE(grid->InitGridFor(name)) << name;
        EXPECT_EQ(grid->mapWith, 0) << name;
    }
}

TEST_F(WalkGrid, LevelNameIsRecordedOnlyAfterAGoodRead) {
    engine::Resources::Register("luaScript/public/map/first", MapFile({"..", ".."}));
    ASSERT_TRUE(grid->InitGridFor("first"));
    EXPECT_EQ(grid->sceName, "first");
    EXPECT_EQ(grid->mapWith, 2);
    // A missing file for the next level leaves no grid, not the last one.
    EXPECT_FALSE(grid->InitGridFor("second"));
    EXPECT_EQ(grid->mapWith, 0);
    EXPECT_EQ(grid->sceName, "");
    // A broken one too, and a retry after it is mended reads it.
    engine::Resources::Register("luaScript/public/map/second", "h\n{1,1},\n{1},\n}\n");
    EXPECT_FALSE(grid->InitGridFor("second"));
    EXPECT_EQ(grid->mapWith, 0);
    engine::Resources::Register("luaScript/public/map/second", MapFile({"...", "...", "..."}));
    EXPECT_TRUE(grid->InitGridFor("second"));
    EXPECT_EQ(grid->mapWith, 3);
    EXPECT_EQ(grid->sceName, "second");
}

TEST_F(WalkGrid, NeighboursInOrderWithAbsentSlotsAsEmptyEntries) {
    ASSERT_TRUE(Load({"...", "...", "..."}));
    auto around = grid->getNeibourhood(grid->getItem(Centre(1, 2)));
    // dx -1..1 outer, dz -1..1 inner; column 3 is absent.
    ASSERT_EQ(around.size(), 8u);
    const int expect[8][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 3}, {2, 1}, {2, 2}, {2, 3}};
    for (int i = 0; i < 8; ++i) {
        if (expect[i][1] == 3) {
            EXPECT_FALSE(around[i]) << i;
        } else {
            ASSERT_TRUE(around[i]) << i;
            EXPECT_EQ(around[i]->x, expect[i][0]);
            EXPECT_EQ(around[i]->y, expect[i][1]);
        }
    }
    EXPECT_EQ(grid->getNeibourhood(grid->getItem(Centre(0, 0))).size(), 3u);
}

TEST_F(WalkGrid, PickRuleTiesAndShapes) {
    // Open list A (f 20, h 10) before B (f 18, h 10): B's h is not lower, so
    // A stays the pick. From (1,1) toward (1,3) on an open 3-row board the
    // rule walks straight; the cells it leaves show which were picked.
    ASSERT_TRUE(Load({".....", ".....", "....."}));
    auto path = finder->FindOn(*grid, Centre(1, 0), Centre(1, 4), false);
    ASSERT_TRUE(path);
    ASSERT_EQ(path->size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ((*path)[i], Centre(1, i + 1)) << i;
    EXPECT_EQ(finder->expanded, 5u);  // no side cell is ever picked: equal f, higher h

    // A wall between start and goal: the rule takes the first neighbour in
    // list order among equal (f, h), so the detour goes through row 0.
    ASSERT_TRUE(Load({".....", "..#..", "....."}));
    path = finder->FindOn(*grid, Centre(1, 0), Centre(1, 4), false);
    ASSERT_TRUE(path);
    const std::vector<Vector3> expect{Centre(1, 1), Centre(0, 2), Centre(1, 3), Centre(1, 4)};
    EXPECT_EQ(*path, expect);
    EXPECT_EQ(grid->Cell(1, 4)->gCost, 48);
    // isRun: set along the path, cleared where the step kind changes
    // (diagonal, diagonal, then straight into the goal).
    EXPECT_TRUE(grid->Cell(1, 1)->isRun);
    EXPECT_TRUE(grid->Cell(0, 2)->isRun);
    EXPECT_FALSE(grid->Cell(1, 3)->isRun);
    EXPECT_TRUE(grid->Cell(1, 4)->isRun);
}

// The search step by step as the rule reads: a plain open list scanned in
// full at every pick, linear membership, costs kept per cell between searches.
struct LiteralSearch {
    int rows, cols;
    std::vector<std::string> map;
    std::vector<int> g, h, parent;
    size_t expanded = 0;
    explicit LiteralSearch(std::vector<std::string> m)
        : rows(static_cast<int>(m.size())), cols(static_cast<int>(m[0].size())), map(std::move(m)) {
        g.assign(static_cast<size_t>(rows * cols), 0);
        h = g;
        parent.assign(g.size(), -1);
    }
    static int Dist(int ax, int az, int bx, int bz) {
        const int dx = std::abs(ax - bx), dz = std::abs(az - bz), lo = std::min(dx, dz);
        return 14 * lo + 10 * (std::max(dx, dz) - lo);
    }
    // The cells from the first step to the end, or none.
    std::optional<std::vector<int>> Find(int s, int e) {
        expanded = 0;
        std::vector<int> open{s};
        std::vector<char> closed(g.size(), 0);
        while (!open.empty()) {
            size_t pick = 0;
            for (size_t i = 1; i < open.size(); ++i) {
                const int a = open[i], c = open[pick];
                if (g[a] + h[a] <= g[c] + h[c] && h[a] < h[c]) pick = i;
            }
            const int cur = open[pick];
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(pick));
            closed[static_cast<size_t>(cur)] = 1;
            ++expanded;
            if (cur == e) {
                std::vector<int> cells;
                for (int n = e; n != s; n = parent[static_cast<size_t>(n)]) cells.push_back(n);
                return std::vector<int>(cells.rbegin(), cells.rend());
            }
            const int cx = cur / cols, cz = cur % cols;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dz = -1; dz <= 1; ++dz) {
                    const int x = cx + dx, z = cz + dz;
                    if ((!dx && !dz) || x < 0 || z < 0 || x >= rows || z >= cols) continue;
                    const int n = x * cols + z;
                    if (map[static_cast<size_t>(x)][static_cast<size_t>(z)] == '#' || closed[static_cast<size_t>(n)])
                        continue;
                    const int newG = g[static_cast<size_t>(cur)] + Dist(cx, cz, x, z);
                    const bool inOpen = std::find(open.begin(), open.end(), n) != open.end();
                    if (newG < g[static_cast<size_t>(n)] || !inOpen) {
                        g[static_cast<size_t>(n)] = newG;
                        h[static_cast<size_t>(n)] = Dist(x, z, e / cols, e % cols);
                        parent[static_cast<size_t>(n)] = cur;
                        if (!inOpen) open.push_back(n);
                    }
                }
        }
        return std::nullopt;
    }
};

// Many searches on one grid (costs left over from each search feed the next,
// as the cells keep them): the same cells, the same number of expansions and
// the same costs on every cell as the literal search.
// A maze of one-cell corridors (odd side), dug by a depth-first walk.
std::vector<std::string> MazeRows(int side, std::mt19937& rng) {
    std::vector<std::string> m(static_cast<size_t>(side), std::string(static_cast<size_t>(side), '#'));
    auto at = [&](int x, int z) -> char& { return m[static_cast<size_t>(x)][static_cast<size_t>(z)]; };
    std::vector<std::pair<int, int>> stack{{1, 1}};
    at(1, 1) = '.';
    while (!stack.empty()) {
        const int x = stack.back().first, z = stack.back().second;
        int dirs[4][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
        std::shuffle(std::begin(dirs), std::end(dirs), rng);
        bool dug = false;
        for (const auto& d : dirs) {
            const int nx = x + d[0], nz = z + d[1];
            if (nx <= 0 || nz <= 0 || nx >= side - 1 || nz >= side - 1 || at(nx, nz) != '#') continue;
            at(x + d[0] / 2, z + d[1] / 2) = '.';
            at(nx, nz) = '.';
            stack.push_back({nx, nz});
            dug = true;
            break;
        }
        if (!dug) stack.pop_back();
    }
    return m;
}

// Boards of each kind: open, sparse and dense random walls, a large board
// whose open list spans many of the index's blocks, and mazes (a long thin
// open list whose entries come and go at its end).
struct Board {
    int side;
    double wallShare;  // < 0: a maze
    int searches;
    bool far;  // ends in opposite corners, so the open list grows long
};

TEST_F(WalkGrid, SearchesMatchTheLiteralRuleStepByStep) {
    std::mt19937 rng(2024);
    const Board boards[] = {
        {40, 0.0, 30, false}, {40, 0.25, 30, false}, {40, 0.55, 30, false}, {110, 0.3, 12, true}, {61, -1, 20, false}};
    for (int mapKind = 0; mapKind < static_cast<int>(std::size(boards)); ++mapKind) {
        const int side = boards[mapKind].side;
        std::vector<std::string> rows(static_cast<size_t>(side), std::string(static_cast<size_t>(side), '.'));
        if (boards[mapKind].wallShare < 0) {
            rows = MazeRows(side, rng);
        } else {
            std::bernoulli_distribution wall(boards[mapKind].wallShare);
            for (auto& r : rows)
                for (char& c : r) c = wall(rng) ? '#' : '.';
        }
        ASSERT_TRUE(Load(rows));
        LiteralSearch literal(rows);
        std::uniform_int_distribution<int> cell(0, side * side - 1);
        int found = 0, missed = 0;
        for (int k = 0; k < boards[mapKind].searches; ++k) {
            int s = cell(rng), e = cell(rng);
            if (boards[mapKind].far) {
                std::uniform_int_distribution<int> corner(0, side / 4 - 1);
                s = corner(rng) * side + corner(rng);
                e = (side - 1 - corner(rng)) * side + side - 1 - corner(rng);
            }
            rows[static_cast<size_t>(e / side)][static_cast<size_t>(e % side)] = '.';
            literal.map = rows;
            grid->changeItemWall(grid->Cell(e / side, e % side)->Handle(), false);
            if (s == e) continue;
            const auto want = literal.Find(s, e);
            const auto got = finder->FindOn(*grid, Centre(s / side, s % side), Centre(e / side, e % side), false);
            ASSERT_EQ(got.has_value(), want.has_value()) << mapKind << " search " << k;
            if (!want) {
                // An end the walls cut off is refused without searching: the
                // cells keep their costs where the literal search explored.
                ++missed;
                for (int c = 0; c < side * side; ++c) {
                    const Node* n = grid->Cell(c / side, c % side);
                    literal.g[static_cast<size_t>(c)] = n->gCost;
                    literal.h[static_cast<size_t>(c)] = n->hCost;
                    literal.parent[static_cast<size_t>(c)] = n->parent ? n->parent->x * side + n->parent->y : -1;
                }
                continue;
            }
            ++found;
            ASSERT_EQ(got->size(), want->size()) << mapKind << " search " << k;
            for (size_t i = 0; i < want->size(); ++i)
                ASSERT_EQ((*got)[i], Centre((*want)[i] / side, (*want)[i] % side)) << mapKind << " search " << k;
            EXPECT_EQ(finder->expanded, literal.expanded) << mapKind << " search " << k;
            for (int c = 0; c < side * side; ++c) {
                const Node* n = grid->Cell(c / side, c % side);
                ASSERT_EQ(n->gCost, literal.g[static_cast<size_t>(c)]) << mapKind << " search " << k << " cell " << c;
                ASSERT_EQ(n->hCost, literal.h[static_cast<size_t>(c)]) << mapKind << " search " << k << " cell " << c;
                const int p = literal.parent[static_cast<size_t>(c)];
                ASSERT_EQ(n->parent, p < 0 ? nullptr : grid->Cell(p / side, p % side)) << mapKind << " cell " << c;
            }
        }
        EXPECT_GT(found, boards[mapKind].searches / 3) << mapKind;
        if (mapKind == 2) {
            EXPECT_GT(missed, 0);  // walls dense enough to cut some ends off
        }
    }
}

TEST_F(WalkGrid, NoneAtOnceForSameCellWalledAbsentOrCutOffEnds) {
    ASSERT_TRUE(Load({"..#..", "..#..", "..#..", "....."}));
    EXPECT_FALSE(finder->FindOn(*grid, Centre(0, 0), {0.9f, 0, 0.1f}, false));
    EXPECT_FALSE(finder->FindOn(*grid, Centre(0, 0), Centre(0, 2), false));
    EXPECT_FALSE(finder->FindOn(*grid, Centre(0, 0), Centre(0, 5), false));  // absent column
    EXPECT_FALSE(finder->FindOn(*grid, Centre(0, 0), Centre(9, 0), false));  // outside
    EXPECT_TRUE(finder->FindOn(*grid, Centre(0, 0), Centre(0, 4), false));
    // Close the gap: the right side is cut off and no cell is searched.
    grid->changeItemWall(grid->getItem(Centre(3, 2)), true);
    EXPECT_TRUE(finder->FindOn(*grid, Centre(0, 0), Centre(0, 4), false) == std::nullopt);
    ASSERT_TRUE(Load({"..#..", "..#..", "..#..", "..#.."}));
    EXPECT_FALSE(finder->FindOn(*grid, Centre(0, 0), Centre(0, 4), false));
    EXPECT_EQ(finder->expanded, 0u);
    // Opening a static wall joins the regions again.
    grid->changeItemWall(grid->getItem(Centre(3, 2)), false);
    EXPECT_TRUE(finder->FindOn(*grid, Centre(0, 0), Centre(0, 4), false));
    // The start may stand on a wall.
    EXPECT_TRUE(finder->FindOn(*grid, Centre(0, 2), Centre(0, 4), false));
}

// Random boards: every path is 8-adjacent, avoids walls, ends at the goal,
// exists exactly when networkx's Dijkstra finds one, and never costs less
// than its optimum. The pick rule does not always take the lowest f, so a
// path may cost more than the optimum; most do not.
TEST_F(WalkGrid, PathsAreValidAndOptimalAgainstNetworkx) {
    std::mt19937 rng(7);
    const int rows = 40;
    const int cols = 30;
    std::vector<std::string> board(rows, std::string(cols, '.'));
    for (auto& r : board) {
        for (char& c : r) c = (rng() % 100) < 28 ? '#' : '.';
    }
    ASSERT_TRUE(Load(board));
    std::vector<std::array<int, 4>> queries;
    for (int i = 0; i < 60; ++i) {
        queries.push_back({static_cast<int>(rng() % rows), static_cast<int>(rng() % cols),
                           static_cast<int>(rng() % rows), static_cast<int>(rng() % cols)});
    }
    support::TempDir dir("walkgrid");
    std::ostringstream in;
    in << rows << ' ' << cols << '\n';
    for (const auto& r : board) in << r << '\n';
    for (const auto& q : queries) in << q[0] << ' ' << q[1] << ' ' << q[2] << ' ' << q[3] << '\n';
    const std::string input = dir.Write("in.txt", in.str());
    std::string out;
    ASSERT_EQ(oracle::Capture("python3 '" + oracle::ScriptPath("grid_oracle.py") + "' < '" + input + "'", &out), 0);
    std::istringstream answers(out);
    int reachable = 0;
    int optimal = 0;
    for (const auto& q : queries) {
        std::string want;
        ASSERT_TRUE(answers >> want);
        auto path = finder->FindOn(*grid, Centre(q[0], q[1]), Centre(q[2], q[3]), false);
        const bool same = q[0] == q[2] && q[1] == q[3];
        if (want == "none" || same) {
            EXPECT_FALSE(path) << q[0] << "," << q[1] << " -> " << q[2] << "," << q[3];
            continue;
        }
        ASSERT_TRUE(path) << q[0] << "," << q[1] << " -> " << q[2] << "," << q[3];
        ++reachable;
        int cost = 0;
        int px = q[0];
        int pz = q[1];
        for (const Vector3& p : *path) {
            const int x = static_cast<int>(p.x);
            const int z = static_cast<int>(p.z);
            ASSERT_LE(std::max(std::abs(x - px), std::abs(z - pz)), 1);
            ASSERT_EQ(board[x][z], '.');
            cost += (x != px && z != pz) ? 14 : 10;
            px = x;
            pz = z;
        }
        EXPECT_EQ(path->back(), Centre(q[2], q[3]));
        EXPECT_GE(cost, std::stoi(want)) << q[0] << "," << q[1] << " -> " << q[2] << "," << q[3];
        if (cost == std::stoi(want)) ++optimal;
    }
    EXPECT_GT(reachable, 20);
    EXPECT_GT(optimal * 2, reachable);
}

TEST_F(WalkGrid, NearbyGridAndMovePath) {
    ASSERT_TRUE(Load({".....", ".###.", ".#.#.", ".###.", "....."}));
    // _from inside ring 1: that ring position at once.
    EXPECT_EQ(grid->GetNearbyGrid(Centre(1, 0), Centre(2, 0), 1), Vector3(1.5f, 0, 1.5f - 1.0f));
    // The centre is walled in: its ring is all walls, so nothing is found.
    EXPECT_EQ(grid->GetNearbyGrid(Centre(0, 0), Centre(2, 2), 1), Vector3(0, 0, 0));
    // Ring 2 around the centre: the from cell is on it, returned at once.
    EXPECT_EQ(grid->GetNearbyGrid(Centre(4, 4), Centre(2, 2), 2), Centre(4, 4));
    CMovePath* mover = CMovePath::getInstance();
    ASSERT_TRUE(mover);
    EXPECT_TRUE(mover->isCanMovePoint(Centre(0, 0), Centre(4, 4)));
    EXPECT_FALSE(mover->isCanMovePoint(Centre(0, 0), Centre(2, 2)));
    EXPECT_FALSE(mover->isCanMovePoint(Centre(0, 0), Centre(1, 1)));
    EXPECT_FALSE(mover->isCanMovePoint(Centre(0, 0), {0.7f, 0, 0.2f}));
}

TEST_F(WalkGrid, ObstaclesAreMarkedInTheWindowInOrder) {
    engine::LayerNames::SetLayerName(9, "Wall");
    ASSERT_TRUE(Load(std::vector<std::string>(50, std::string(50, '.'))));
    grid->InitGridFor("none");  // fails (no file) but sets LAYER_WALL; reload
    ASSERT_TRUE(Load(std::vector<std::string>(50, std::string(50, '.'))));
    ASSERT_EQ(grid->LAYER_WALL, 9);
    CAvatarManager* reg = CAvatarManager::getInstance();
    auto make = [&](uint32_t id, Vector3 p, bool wallLayer) {
        auto go = engine::GameObject::Create("a" + std::to_string(id));
        if (wallLayer) go->SetLayer(9);
        go->GetTransform()->SetPosition(p);
        auto a = go->AddComponent<CAvatar>();
        a->uid = id;
        a->m_transform = engine::Ref<engine::Transform>(go->GetTransform());
        reg->m_dicAvatar[id] = a;
        return a;
    };
    auto me = make(1, Centre(25, 25), true);
    reg->m_myselfAvatar = me;
    make(5, Centre(26, 26), true);
    make(3, Centre(26, 26), true);  // same cell: 3 enumerates first and keeps it
    make(4, Centre(27, 27), false);
    make(6, Centre(48, 48), true);  // outside the window
    grid->UpdateObstacles();
    EXPECT_EQ(grid->zStartX, 7);
    EXPECT_EQ(grid->zEndX, 43);
    EXPECT_EQ(grid->zEndZ, 43);
    EXPECT_EQ(grid->Cell(25, 25)->uid, 1u);
    EXPECT_EQ(grid->Cell(26, 26)->uid, 3u);
    EXPECT_FALSE(grid->Cell(27, 27)->isWall);
    EXPECT_EQ(grid->Cell(48, 48)->uid, 6u);  // marks are placed anywhere
    EXPECT_TRUE(grid->zLastAvatarDic.empty());
    // Next frame: cleared in the window in X-then-Z order; the cleared uids
    // are re-marked first, in that order, then the rest of the registry.
    reg->m_dicAvatar[5]->m_transform->SetPosition(Centre(24, 24));
    reg->m_dicAvatar[6]->m_transform->SetPosition(Centre(47, 47));
    grid->UpdateObstacles();
    EXPECT_EQ(grid->zLastAvatarDic, (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(grid->Cell(24, 24)->uid, 5u);
    EXPECT_EQ(grid->Cell(26, 26)->uid, 3u);
    EXPECT_TRUE(grid->Cell(48, 48)->isWall);  // outside the window: left marked
    EXPECT_EQ(grid->Cell(47, 47)->uid, 6u);
    // List order beats registry order: 9 was cleared first, so it keeps the
    // cell 2 walks into.
    make(9, Centre(10, 10), true);
    make(2, Centre(30, 30), true);
    grid->UpdateObstacles();
    reg->m_dicAvatar[2]->m_transform->SetPosition(Centre(10, 10));
    grid->UpdateObstacles();
    EXPECT_EQ(grid->Cell(10, 10)->uid, 9u);
    EXPECT_FALSE(grid->Cell(30, 30)->isWall);
    // A static wall is never taken by an avatar.
    ASSERT_TRUE(Load({"#.", ".."}));
    me->m_transform->SetPosition(Centre(0, 0));
    grid->UpdateObstacles();
    EXPECT_EQ(grid->Cell(0, 0)->uid, 0u);
}

}  // namespace
