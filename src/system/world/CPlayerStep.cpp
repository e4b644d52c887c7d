/*
 * Turns a path into two things: the point list handed to the avatar's moveMotion, which does the
 * walking, and the finer sendPath, whose points are reported to Lua one by one. Each tick takes
 * the next report point when the current one is reached, then checks the grid and may restart the
 * walk on a new path. A re-route replaces both lists but keeps endPos, so the wanted destination
 * outlives detours. SetAvatar has to come first, since the tick does no path work without
 * m_Transform.
 */
#include "system/world/CPlayerStep.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "system/core/log/DB.h"
#include "system/core/scene/ManagerHost.h"
#include "system/core/util/CMathX.h"
#include "system/lua/CLuaManager.h"
#include "system/world/CAPathFindPath.h"
#include "system/world/CAPathGrid.h"
#include "system/world/CAvatar.h"

using engine::Vector3;

namespace {
// The grid's cell index of a coordinate (truncated, as the grid does).
int CellIndex(float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f)) : INT32_MIN; }
}  // namespace

engine::Ref<CPlayerStep> CPlayerStep::g_instance;

CPlayerStep* CPlayerStep::getInstance() { return ManagerOnMainCamera(g_instance); }

void CPlayerStep::SetAvatar(CAvatar* avatar) {
    if (!avatar || !avatar->GetGameObject()) {
        DB::LogError("CPlayerStep.setAvatar():Avatar is Null");
        return;
    }
    m_Avatar = engine::Ref<CAvatar>(avatar);
    m_Transform = engine::Ref<engine::Transform>(avatar->GetGameObject()->GetTransform());
    // The first unforced report is measured from where the avatar stands now.
    prePos = m_Transform->GetPosition();
}

void CPlayerStep::APathMove(const std::vector<Vector3>& pMovePath, float pDis, Vector3 pPos) {
    // Copied before anything is cleared: the caller may hand back movePath itself.
    std::vector<Vector3> path = pMovePath;
    const Vector3 last = path.empty() ? Vector3::zero() : path.back();
    aPathMove(std::move(path), pDis, pPos);
    // Set only here and not in aPathMove, so re-routes leave the caller's destination alone.
    endPos = last;
}

void CPlayerStep::ClearPath() {
    isRun = false;
    // A zero targetPos means no path: onUpdate then skips reporting and re-routing.
    targetPosLast = targetPos = Vector3::zero();
    movePath.clear();
    sendPath.clear();
}

void CPlayerStep::WaitPath(bool pause) {
    if (m_Avatar && m_Avatar->moveMotion) m_Avatar->moveMotion->setPause(pause);
}

void CPlayerStep::aPathMove(std::vector<Vector3> path, float pDis, Vector3 pPos) {
    ClearPath();
    movePath = std::move(path);
    if (movePath.empty()) return;
    isRun = true;
    tempDisToEnd = pDis;
    // Whole walk length, from pPos through every point, which setMovePath takes as its move
    // distance.
    float walk = Vector3::Distance(pPos, movePath.front());
    for (size_t i = 1; i < movePath.size(); ++i) walk += Vector3::Distance(movePath[i - 1], movePath[i]);
    if (movePath.size() >= 2) {
        // This point is also sent by force below, so when it is later taken from sendPath it lies
        // 0 from prePos and is not sent twice.
        sendPath.push_back(movePath.front());
        CalculatePos(movePath[0], movePath[1], 1);
    }
    targetPos = targetPosLast = movePath.front();
    sendMove(movePath.front(), true);
    if (m_Avatar && m_Avatar->moveMotion) m_Avatar->moveMotion->setMovePath(movePath, tempDisToEnd, walk);
}

// Cuts the path into report points, with pIndex being the place of pPos2 in movePath. With a
// spacing of 2, a leg from x = 0 to x = 5 adds 2, 4 and then 5 itself, and the next leg starts
// from 5. A leg of exactly 2 adds only its end.
void CPlayerStep::CalculatePos(Vector3 pPos1, Vector3 pPos2, size_t pIndex) {
    const float spacing = static_cast<float>(distance);
    // A spacing of nothing would never reach the next point.
    if (!(spacing > 0)) return;
    for (;;) {
        if (Vector3::Distance(pPos1, pPos2) > spacing) {
            temPos = pPos1 + CMathX::Direction(pPos1, pPos2) * spacing;
            sendPath.push_back(temPos);
            pPos1 = temPos;
            continue;
        }
        sendPath.push_back(pPos2);
        if (pIndex + 1 >= movePath.size()) return;
        pPos1 = pPos2;
        pPos2 = movePath[++pIndex];
    }
}

void CPlayerStep::sendMove(Vector3 pPos, bool pSend) {
    const float d = Vector3::Distance(prePos, pPos);
    if (!pSend && (d < kMinReport || d > kMaxReport)) return;
    data.clear();
    data.emplace_back("pos", script::Value::From(pPos * kServerScale));
    // Moves on only when a report passes the range check, so skipped points do not shift the base
    // of the next measurement.
    prePos = pPos;
    if (CLuaManager* lua = CLuaManager::getInstance()) lua->callFunction("ava_move.send", {script::Value::Dict(data)});
}

uint32_t CPlayerStep::MyUid() const { return m_Avatar ? m_Avatar->uid : 0; }

// A wall cell carrying the player's own uid does not block, or the player would be stopped by the
// cell it occupies. A point without a cell does not block either.
bool CPlayerStep::BlockedForMe(Vector3 p, const CAPathGrid& grid) const {
    const CAPathGrid::NodeItem* cell = grid.CellAt(p);
    return cell && cell->isWall && cell->uid != MyUid();
}

void CPlayerStep::onUpdate() {
    ++updateCount;
    if (targetPos != Vector3::zero() && m_Transform) {
        // Runs before the grid checks so that they test the point now being walked to.
        NextReportPoint();
        CAPathGrid* grid = CAPathGrid::getInstance();
        if (grid && grid->HasGrid()) {
            RerouteToDestination(*grid);
            HoldOnBlockedPoint(*grid);
        }
    }
    if (isRun && isCallLua) {
        if (CLuaManager* lua = CLuaManager::getInstance()) lua->callFunction("ava_move.UpdateMove");
    }
}

void CPlayerStep::NextReportPoint() {
    if (sendPath.empty()) return;
    const Vector3 me = m_Transform->GetPosition();
    nextPos = {me.x, me.z};
    tarPos = {targetPos.x, targetPos.z};
    // Height is ignored, so slopes do not delay the next point.
    if (engine::Vector2::Distance(nextPos, tarPos) >= kReachDistance) return;
    CMoveMotion* motion = m_Avatar ? m_Avatar->moveMotion.get() : nullptr;
    if (!motion || !motion->pause) {
        targetPosLast = targetPos;
        targetPos = sendPath.front();
        sendMove(targetPos, false);
        sendPath.erase(sendPath.begin());
        return;
    }
    // Already switched to the hold point, so it is not reported again each frame; sendPath stays
    // untouched meanwhile.
    if (targetPos == motion->pausePoint) return;
    targetPosLast = targetPos;
    targetPos = motion->pausePoint;
    // Held without a hold point, the follower goes quiet; zero is no
    // position to tell the server.
    if (motion->pausePoint != Vector3::zero()) sendMove(motion->pausePoint, false);
}

void CPlayerStep::RerouteToDestination(CAPathGrid& grid) {
    const CAPathGrid::NodeItem* dest = grid.CellAt(endPos);
    if (!dest) return;
    const Vector3 ref = ReferencePoint();
    const Vector3 me = m_Transform->GetPosition();
    const Vector3 centre = dest->pos;
    const bool refInDest = CMathX::CompareGrid(ref, centre);
    if (dest->isWall && dest->uid != MyUid()) {
        // The walk already ends in some other, unblocked cell, such as a neighbour picked by an
        // earlier re-route, so it goes on.
        if (!refInDest && !BlockedForMe(ref, grid)) return;
        if (KnownToFail(kToNearby, grid, me, centre)) return;
        ++searchCount;
        const Vector3 candidate = grid.GetNearbyGrid(me, centre, NEAR_RANGE);
        std::vector<Vector3> path;
        // Zero is taken as no free cell nearby and is remembered like a failed search.
        if (candidate != Vector3::zero()) {
            if (auto found = CAPathFindPath::getInstance()->FindingPath(me, candidate)) path = std::move(*found);
        }
        if (path.empty()) {
            RememberFailure(kToNearby, grid, me, centre);
            return;
        }
        aPathMove(std::move(path), tempDisToEnd, me);
        return;
    }
    // Reached with a usable destination. If the walk ends elsewhere after a detour, a new path to
    // the real destination is tried.
    if (refInDest) return;
    std::vector<Vector3> path = SearchFrom(kToDestination, grid, me, centre);
    if (!path.empty()) aPathMove(std::move(path), tempDisToEnd, me);
}

// Looks only at the next report point. Once it is free the pause is lifted; while it is blocked, a
// way around to the walk's end is tried, and the player is held if there is none.
void CPlayerStep::HoldOnBlockedPoint(CAPathGrid& grid) {
    if (!BlockedForMe(targetPos, grid)) {
        WaitPath(false);
        return;
    }
    const Vector3 me = m_Transform->GetPosition();
    std::vector<Vector3> path = SearchFrom(kAroundPoint, grid, me, ReferencePoint());
    if (!path.empty())
        aPathMove(std::move(path), tempDisToEnd, me);
    else
        WaitPath(true);
}

std::vector<Vector3> CPlayerStep::SearchFrom(Search kind, CAPathGrid& grid, Vector3 from, Vector3 to) {
    if (KnownToFail(kind, grid, from, to)) return {};
    ++searchCount;
    CAPathFindPath* finder = CAPathFindPath::getInstance();
    auto found = finder ? finder->FindingPath(from, to) : std::nullopt;
    if (!found || found->empty()) {
        // A missing path finder is remembered the same way as a search without result.
        RememberFailure(kind, grid, from, to);
        return {};
    }
    return std::move(*found);
}

bool CPlayerStep::KnownToFail(Search kind, const CAPathGrid& grid, Vector3 from, Vector3 to) {
    FailedSearch& f = m_failed[kind];
    if (!f.valid) return false;
    const int x = CellIndex(from.x);
    const int z = CellIndex(from.z);
    // Widened to 64 bits because CellIndex can return INT32_MIN, whose difference from another
    // index could overflow an int.
    const bool sameRegion =
        std::abs(static_cast<int64_t>(x) - f.cellX) <= 1 && std::abs(static_cast<int64_t>(z) - f.cellZ) <= 1;
    if (f.wallVersion != grid.wallVersion() || !sameRegion || f.to.x != to.x || f.to.z != to.z) {
        f.valid = false;
        return false;
    }
    // The remembered cell follows the player. After a failure at cell (4, 4), steps to (5, 4) and
    // (6, 4) both still match, while a jump from there to (9, 4) drops the memory.
    f.cellX = x;
    f.cellZ = z;
    return true;
}

// Each kind of search has one slot, so a new failure replaces the previous one of that kind.
void CPlayerStep::RememberFailure(Search kind, const CAPathGrid& grid, Vector3 from, Vector3 to) {
    m_failed[kind] = {true, grid.wallVersion(), CellIndex(from.x), CellIndex(from.z), to};
}
