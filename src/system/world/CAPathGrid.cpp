/*
 * Reads a level's text map into one block of cells and answers questions about it: which cell
 * holds a position, what lies around it, whether static walls part two cells. A load runs from
 * InitGridFor through ParseGridText to LoadGridText, and a failure on the way ends in ClearGrid.
 * UpdateObstacles wipes and re-marks the cells that avatars block. Loads, changeItemWall,
 * changeItemUID and passes that alter the marks move a shared version counter.
 */
#include "system/world/CAPathGrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>

#include "engine/GameObject.h"
#include "engine/LayerNames.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "system/core/log/DB.h"
#include "system/core/scene/ManagerHost.h"
#include "system/core/util/CMathX.h"
#include "system/lua/CLuaManager.h"
#include "system/world/CAPathFindPath.h"
#include "system/world/CAvatarManager.h"

engine::Ref<CAPathGrid> CAPathGrid::g_Instance;
int32_t CAPathGrid::MAX_GRID_SIDE = 4096;

namespace {

std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Takes the whole trimmed text or fails: " +5 " gives 5, while "5x", an empty text and a number
// beyond 32 bits are refused.
bool ParseInt32(std::string_view s, int32_t& out) {
    s = Trim(s);
    // std::from_chars accepts a leading '-' but not '+', so the plus is cut here; without the
    // inner test "+-5" would read as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

size_t CountPieces(std::string_view s, char sep) {
    return static_cast<size_t>(std::count(s.begin(), s.end(), sep)) + 1;
}

bool SafeLevelName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

// Walls from the file are the static ones: isWall may change later, isWallStatic keeps the value
// read. A default-built cell stays absent.
CAPathGrid::NodeItem::NodeItem(bool wall, engine::Vector3 position, int row, int column)
    : isWall(wall), absent(false), x(row), y(column), isWallStatic(wall), pos(position) {}

std::string CAPathGrid::NodeItem::ToString() const {
    char buf[192];
    std::snprintf(buf, sizeof buf, "isWall=%s, isWallStatic=%s, isRun=%s, pos=(%.2f, %.2f, %.2f), uid=%u",
                  isWall ? "True" : "False", isWallStatic ? "True" : "False", isRun ? "True" : "False",
                  static_cast<double>(pos.x), static_cast<double>(pos.y), static_cast<double>(pos.z), uid);
    return buf;
}

CAPathGrid* CAPathGrid::getInstance() { return ManagerOnMainCamera(g_Instance); }

void CAPathGrid::InitGrid() { InitGridFor(engine::SceneManager::GetActiveScene().name); }

bool CAPathGrid::InitGridFor(const std::string& levelName) {
    LAYER_WALL = engine::LayerNames::NameToLayer("Wall");
    if (!SafeLevelName(levelName)) {
        DB::LogError("walk grid: level name \"" + levelName + "\" refused");
        ClearGrid();
        return false;
    }
    // Recorded only after a good read, so a failed level is read again.
    if (levelName == sceName && HasGrid()) return true;
    const std::string file = "public/map/" + levelName;
    std::string unused;
    std::optional<std::string> bytes = CLuaManager::LuaLoader(file, unused);
    if (!bytes) {
        // The loader has logged the missing file; the last level's cells
        // must not stand in for this one.
        ClearGrid();
        return false;
    }
    if (!LoadGridText(*bytes, file)) return false;
    sceName = levelName;
    return true;
}

// Cell tests the sizes before it reads the raw arrays, so sizes and pointers must be reset
// together. A handle still held elsewhere keeps the old block alive.
void CAPathGrid::ClearGrid() {
    m_block.reset();
    m_nodes = nullptr;
    m_flags = nullptr;
    m_search = nullptr;
    mapWith = 0;
    mapHeight = 0;
    sceName.clear();
    m_regionsValid = false;
    ++m_wallVersion;
}

std::optional<CAPathGrid::GridText> CAPathGrid::ParseGridText(std::string_view bytes, const std::string& fileName) {
    auto fail = [&](size_t line, const std::string& why) -> std::optional<GridText> {
        DB::LogError("walk grid " + fileName + (line ? ": line " + std::to_string(line) : std::string()) + ": " + why);
        return std::nullopt;
    };
    std::vector<std::string_view> pieces;
    for (size_t start = 0;;) {
        const size_t lf = bytes.find('\n', start);
        std::string_view piece =
            bytes.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        // CR LF files read like LF ones.
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        pieces.push_back(piece);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    if (pieces.size() < 3) return fail(0, "fewer than three lines");
    // The first piece and the last two are not rows: a head line, two rows, a closing line and the
    // empty piece after its line break make 5 pieces, so 2 rows. The check above keeps the
    // subtraction from wrapping.
    const size_t rows = pieces.size() - 3;
    if (rows == 0) return fail(0, "no rows");
    // Columns are counted over the whole first row, values only after cutting one character in
    // front and two at the end. "{1,0,1}," thus gives 4 columns but 3 values, and the fourth slot
    // stays absent.
    const size_t columns = CountPieces(pieces[1], ',');
    // Tested before the cells are allocated; a negative cap counts as 0 and refuses every grid.
    const auto cap = static_cast<size_t>(std::max(0, MAX_GRID_SIDE));
    if (rows > cap || columns > cap)
        return fail(
            0, std::to_string(rows) + " x " + std::to_string(columns) + " is beyond the cap of " + std::to_string(cap));
    if (pieces[1].size() < 3) return fail(2, "row too short");
    const size_t firstValues = CountPieces(pieces[1].substr(1, pieces[1].size() - 3), ',');

    GridText grid;
    grid.rows = static_cast<int>(rows);
    grid.columns = static_cast<int>(columns);
    grid.cells.assign(rows * columns, kAbsent);
    for (size_t i = 0; i < rows; ++i) {
        const size_t line = i + 2;
        const std::string_view row = pieces[i + 1];
        if (row.size() < 3) return fail(line, "row too short");
        const std::string_view data = row.substr(1, row.size() - 3);
        const size_t values = CountPieces(data, ',');
        if (values > columns)
            return fail(line, std::to_string(values) + " values, more than " + std::to_string(columns));
        if (values < firstValues)
            return fail(line,
                        std::to_string(values) + " values, fewer than the first row's " + std::to_string(firstValues));
        size_t start = 0;
        for (size_t j = 0; j < values; ++j) {
            const size_t comma = data.find(',', start);
            const std::string_view text =
                data.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            // After the last value this wraps to 0, but the loop ends there, since values is one
            // more than the commas.
            start = comma + 1;
            int32_t v = 0;
            if (!ParseInt32(text, v))
                return fail(line,
                            "value " + std::to_string(j + 1) + " \"" + std::string(text) + "\" is not an integer");
            grid.cells[i * columns + j] = v == 0 ? kWall : kWalkable;
        }
    }
    return grid;
}

bool CAPathGrid::LoadGridText(std::string_view bytes, const std::string& fileName) {
    std::optional<GridText> grid = ParseGridText(bytes, fileName);
    if (!grid) {
        ClearGrid();
        return false;
    }
    const auto columns = static_cast<size_t>(grid->columns);
    auto block = std::make_shared<Block>();
    // The arrays get their full size before the loop takes addresses into them; a later resize
    // could leave those pointers dangling.
    block->nodes.resize(grid->cells.size());
    block->flags.assign(grid->cells.size(), kFlagAbsent);
    block->search.resize(grid->cells.size());
    std::vector<NodeItem>& cells = block->nodes;
    // Cells hold this owner only weakly: a strong reference from inside the block would keep the
    // block alive forever.
    const std::shared_ptr<void> owner = block;
    for (size_t k = 0; k < cells.size(); ++k) {
        if (grid->cells[k] == kAbsent) continue;
        // With 5 columns, k = 13 is row 2, column 3, centred at (2.5, 0, 3.5).
        const int r = static_cast<int>(k / columns);
        const int c = static_cast<int>(k % columns);
        const bool wall = grid->cells[k] == kWall;
        cells[k] =
            NodeItem(wall, engine::Vector3(static_cast<float>(r) + 0.5f, 0.0f, static_cast<float>(c) + 0.5f), r, c);
        // Set after the assignment above, which overwrites the whole cell with a temporary that
        // has no owner.
        cells[k].m_cells = owner;
        // Written directly because isWall has no link to its byte until the next line; from then
        // on a write to isWall updates the wall bit.
        block->flags[k] = wall ? (kFlagWall | kFlagStatic) : 0;
        cells[k].isWall.m_flags = &block->flags[k];
    }
    m_block = std::move(block);
    m_nodes = m_block->nodes.data();
    m_flags = m_block->flags.data();
    m_search = m_block->search.data();
    mapWith = grid->rows;
    mapHeight = grid->columns;
    m_regionsValid = false;
    ++m_wallVersion;
    return true;
}

CAPathGrid::Node CAPathGrid::getItem(engine::Vector3 position) const {
    NodeItem* n = CellAt(position);
    return n ? n->Handle() : nullptr;
}

// Entries run by dx, then dz. Places outside the grid are left out, but an absent slot inside it
// gives a null entry, so callers must test each one. An inner cell yields eight entries.
std::vector<CAPathGrid::Node> CAPathGrid::getNeibourhood(const Node& node) const {
    std::vector<Node> out;
    if (!node) return out;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dz = -1; dz <= 1; ++dz) {
            if (dx == 0 && dz == 0) continue;
            const int x = node->x + dx;
            const int z = node->y + dz;
            if (x < 0 || z < 0 || x >= mapWith || z >= mapHeight) continue;
            NodeItem* n = Cell(x, z);
            out.push_back(n ? n->Handle() : nullptr);
        }
    }
    return out;
}

void CAPathGrid::changeItemWall(const Node& node, bool wall) {
    if (!node) return;
    // Looked up again by coordinates, since a handle may outlive its grid: one from an earlier
    // load changes the cell now at that place.
    NodeItem* n = Cell(node->x, node->y);
    if (!n) return;
    // Opening or closing a static wall changes the static regions.
    if (n->isWallStatic && n->isWall != wall) m_regionsValid = false;
    if (n->isWall != wall) ++m_wallVersion;
    n->isWall = wall;
}

void CAPathGrid::changeItemUID(const Node& node, uint32_t id) {
    if (!node) return;
    NodeItem* n = Cell(node->x, node->y);
    if (!n) return;
    if (n->uid != id) ++m_wallVersion;
    n->uid = id;
}

// Stamps start at 1, so mark 0 belongs to no search. The largest stamp handed out is 2147483646,
// whose closed mark 4294967293 still fits 32 bits.
uint32_t CAPathGrid::NextSearchStamp() {
    // Marks are 2n and 2n + 1: past half the range, every mark starts anew.
    if (++m_stamp > UINT32_MAX / 2 - 1) {
        if (m_block)
            for (SearchCell& c : m_block->search) c.mark = 0;
        m_stamp = 1;
    }
    return m_stamp;
}

// A flood fill with its own stack, so a large open map cannot exhaust the call stack. Walls that
// are not static count as passable, which lets the labels outlast obstacle passes.
void CAPathGrid::LabelRegions() {
    if (!m_block) return;
    for (NodeItem& n : m_block->nodes) n.region = -1;
    auto passable = [](const NodeItem* n) { return n && !n->absent && !(n->isWallStatic && n->isWall); };
    int32_t next = 0;
    std::vector<NodeItem*> stack;
    for (NodeItem& cell : m_block->nodes) {
        NodeItem* seed = &cell;
        if (!passable(seed) || seed->region >= 0) continue;
        // Cells are labelled when pushed, not when popped, so none enters the stack twice.
        seed->region = next;
        stack.push_back(seed);
        while (!stack.empty()) {
            NodeItem* c = stack.back();
            stack.pop_back();
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dz = -1; dz <= 1; ++dz) {
                    NodeItem* n = Cell(c->x + dx, c->y + dz);
                    if (!passable(n) || n->region >= 0) continue;
                    n->region = next;
                    stack.push_back(n);
                }
            }
        }
        ++next;
    }
    m_regionsValid = true;
}

bool CAPathGrid::MaySomeday(NodeItem* from, NodeItem* to) {
    if (!from || !to) return false;
    if (from == to) return true;
    // Labels are built on the first question that needs them after a load or after changeItemWall
    // flips a static wall, then reused.
    if (!m_regionsValid) LabelRegions();
    if (to->region < 0) return true;  // a static wall opened since: the search decides
    if (from->region >= 0) return from->region == to->region;
    // The start may stand on a wall: it reaches what its neighbours reach.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dz = -1; dz <= 1; ++dz) {
            const NodeItem* n = Cell(from->x + dx, from->y + dz);
            if (n && n->region == to->region) return true;
        }
    }
    return false;
}

// Tries points on square rings around `to` and returns at once the first that CompareGrid matches
// with `from`. Otherwise every ring is walked and the shortest path wins, even over a point on a
// nearer ring; (0, 0, 0) stands for no result.
engine::Vector3 CAPathGrid::GetNearbyGrid(engine::Vector3 from, engine::Vector3 to, int dis) {
    std::vector<std::pair<engine::Vector3, size_t>> candidates;
    CAPathFindPath* finder = CAPathFindPath::getInstance();
    auto visit = [&](int dx, int dz, engine::Vector3& hit) {
        const engine::Vector3 p(to.x + static_cast<float>(dx), to.y, to.z + static_cast<float>(dz));
        if (CMathX::CompareGrid(p, from)) {
            hit = p;
            return true;
        }
        const NodeItem* cell = CellAt(p);
        if (cell && (cell->isWall || cell->isWallStatic)) return false;
        // A ring's corners are visited by both sides that meet there: ring 1 makes 12 visits for 8
        // points. A point already listed is not searched again.
        for (const auto& c : candidates) {
            if (c.first == p) return false;
        }
        if (!finder) return false;
        if (auto path = finder->FindingPath(from, p); path && !path->empty()) candidates.emplace_back(p, path->size());
        return false;
    };
    const int rings = std::max(1, dis);
    engine::Vector3 hit;
    for (int r = 1; r <= rings; ++r) {
        for (int dx = r; dx >= -r; --dx)
            if (visit(dx, r, hit)) return hit;
        for (int dz = r; dz >= -r; --dz)
            if (visit(-r, dz, hit)) return hit;
        for (int dx = -r; dx <= r; ++dx)
            if (visit(dx, -r, hit)) return hit;
        for (int dz = -r; dz <= r; ++dz)
            if (visit(r, dz, hit)) return hit;
    }
    const std::pair<engine::Vector3, size_t>* best = nullptr;
    for (const auto& c : candidates) {
        // Strictly less, so on equal lengths the earlier point stays; paths of 10000 points or
        // more are passed over.
        if (c.second < 10000 && (!best || c.second < best->second)) best = &c;
    }
    return best ? best->first : engine::Vector3(0, 0, 0);
}

void CAPathGrid::Update() { UpdateObstacles(); }

void CAPathGrid::UpdateObstacles() {
    if (!HasGrid()) return;
    CAvatarManager* avatars = CAvatarManager::getInstance();
    CAvatar* me = avatars ? avatars->m_myselfAvatar.get() : nullptr;
    if (!me || !me->m_transform) return;
    const engine::Vector3 p = me->m_transform->GetPosition();
    // std::clamp lets NaN through, and casting NaN or a value beyond int range is undefined, hence
    // this test and the clamps below.
    if (std::isnan(p.x) || std::isnan(p.z)) return;
    const int px = static_cast<int>(std::clamp(p.x, -1.0e9f, 1.0e9f));
    const int pz = static_cast<int>(std::clamp(p.z, -1.0e9f, 1.0e9f));
    // With a range of 18 and 100 rows, a player at x = 5 gives 0 to 23; one at x = -30 gives 0 to
    // -12, and the loops below do nothing.
    zStartX = std::max(0, px - UPDATE_RANGE);
    zStartZ = std::max(0, pz - UPDATE_RANGE);
    zEndX = std::min(mapWith - 1, px + UPDATE_RANGE);
    zEndZ = std::min(mapHeight - 1, pz + UPDATE_RANGE);

    zLastAvatarDic.clear();
    // Each cleared mark remembers its occupant, so the pass can tell whether
    // the marks came back as they were (the wall version moves otherwise).
    if (++m_obstaclePass == 0) m_obstaclePass = 1;
    size_t cleared = 0, restored = 0;
    bool moved = false;
    for (int x = zStartX; x <= zEndX; ++x) {
        for (int z = zStartZ; z <= zEndZ; ++z) {
            const size_t k = static_cast<size_t>(x) * static_cast<size_t>(mapHeight) + static_cast<size_t>(z);
            // Only a wall that is not static (and present) is a mark.
            if ((m_flags[k] & (kFlagWall | kFlagStatic | kFlagAbsent)) != kFlagWall) continue;
            NodeItem* n = &m_nodes[k];
            // A wall that a script set on a walkable cell looks like an avatar's mark and is
            // cleared here too.
            n->isWall = false;
            if (n->uid != 0) zLastAvatarDic.push_back(n->uid);
            n->clearedUid = n->uid;
            n->clearedPass = m_obstaclePass;
            ++cleared;
            n->uid = 0;
        }
    }
    auto checkAction = [&](CAvatar* a) {
        if (!a || !a->m_transform) return;
        engine::GameObject* go = a->GetGameObject();
        if (!go || go->GetLayer() != LAYER_WALL) return;
        NodeItem* n = CellAt(a->m_transform->GetPosition());
        // The first avatar to claim a cell keeps it: a later one on the same cell finds uid set
        // and returns.
        if (!n || n->isWallStatic || n->uid != 0) return;
        if (n->clearedPass == m_obstaclePass && n->clearedUid == a->uid && !n->isWall) {
            ++restored;
        } else {
            moved = true;
        }
        // 0 is no pass's number, so this cell cannot count as restored again.
        n->clearedPass = 0;
        n->isWall = true;
        n->uid = a->uid;
    };
    // One walk of the registry into a flat copy (uid order); the listed uids
    // are found in it by halving instead of a tree look-up each.
    m_roster.clear();
    for (const auto& [id, ref] : avatars->m_dicAvatar) m_roster.emplace_back(id, ref.get());
    m_rosterListed.assign(m_roster.size(), 0);
    bool meListed = false;
    // Former occupants go before newcomers: if uid 7 held a cell and uid 3, not listed, steps onto
    // it, 7 claims it again and that mark counts as restored.
    for (uint32_t id : zLastAvatarDic) {
        meListed = meListed || id == me->uid;
        auto it = std::lower_bound(m_roster.begin(), m_roster.end(), id,
                                   [](const std::pair<uint32_t, CAvatar*>& e, uint32_t v) { return e.first < v; });
        // An avatar gone from the registry leaves its mark cleared, so restored falls short of
        // cleared.
        if (it == m_roster.end() || it->first != id) continue;
        m_rosterListed[static_cast<size_t>(it - m_roster.begin())] = 1;
        checkAction(it->second);
    }
    if (!meListed) checkAction(me);
    for (size_t i = 0; i < m_roster.size(); ++i) {
        if (!m_rosterListed[i]) checkAction(m_roster[i].second);
    }
    // One avatar standing still gives cleared 1, restored 1 and no move, so the version stays. If
    // it steps to a free cell, restored is 0 and moved is set.
    if (moved || restored != cleared) ++m_wallVersion;
}
