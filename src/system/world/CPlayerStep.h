#pragma once
// Walks the local player along an A* path and keeps the game server told:
// the path is cut into report points at most `distance` apart, each reported
// to the scripts ("ava_move.send", position x 100) as the player reaches the
// one before; each frame the walk is re-routed around cells other avatars
// have come to occupy, and the player is held when no way around exists.
// While a path is active "ava_move.UpdateMove" is called every frame.

#include <cstdint>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "script/Value.h"

class CAvatar;
class CAPathGrid;

class CPlayerStep : public engine::SwitchableComponent {
public:
    static constexpr int NEAR_RANGE = 1;
    // Report points come within this (X, Z) distance before the next is taken.
    static constexpr float kReachDistance = 0.5f;
    // Unforced reports only for moves of this length since the last one.
    static constexpr float kMinReport = 0.3f;
    static constexpr float kMaxReport = 2.0f;
    static constexpr float kServerScale = 100.0f;

    static engine::Ref<CPlayerStep> g_instance;
    // Added to the main camera's object when missing.
    static CPlayerStep* getInstance();

    bool isCallLua = true;
    engine::Vector3 endPos;
    engine::Ref<CAvatar> m_Avatar;
    engine::Ref<engine::Transform> m_Transform;
    std::vector<engine::Vector3> sendPath;
    std::vector<engine::Vector3> movePath;
    engine::Vector3 targetPos;
    engine::Vector3 targetPosLast;
    engine::Vector3 temPos;
    engine::Vector3 prePos;
    bool isRun = false;
    int distance = 2;
    float tempDisToEnd = 0;
    script::Value::DictT data;
    engine::Vector2 nextPos, tarPos;

    void SetAvatar(CAvatar* avatar);
    CAvatar* GetAvatar() const { return m_Avatar.get(); }
    // Starts walking the path; endPos becomes its last point (zero if empty).
    void APathMove(const std::vector<engine::Vector3>& pMovePath, float pDis, engine::Vector3 pPos);
    // Reports a position when it lies 0.3 to 2 from the last report, or when forced.
    void sendMove(engine::Vector3 pPos, bool pSend);
    // Forgets the path; the player's current move goes on.
    void ClearPath();
    void WaitPath(bool pause);

    // The late-frame tick (called by the per-frame driver).
    void onUpdate();

    // Late-frame ticks seen, and the searches the re-routing ran.
    int updateCount = 0;
    uint64_t searchCount = 0;

private:
    void aPathMove(std::vector<engine::Vector3> path, float pDis, engine::Vector3 pPos);
    void CalculatePos(engine::Vector3 pPos1, engine::Vector3 pPos2, size_t pIndex);
    void NextReportPoint();
    void RerouteToDestination(CAPathGrid& grid);
    void HoldOnBlockedPoint(CAPathGrid& grid);
    bool BlockedForMe(engine::Vector3 p, const CAPathGrid& grid) const;
    uint32_t MyUid() const;
    engine::Vector3 ReferencePoint() const { return sendPath.empty() ? targetPos : sendPath.back(); }

    // A search that found nothing is not run again until the grid's walls or
    // its target change: a blocked destination would otherwise cost a full
    // search every frame. Walking keeps the player inside the region it
    // searched from, so only a jump of more than a cell drops the memory.
    struct FailedSearch {
        bool valid = false;
        uint64_t wallVersion = 0;
        int cellX = 0, cellZ = 0;
        engine::Vector3 to;
    };
    enum Search { kToNearby, kToDestination, kAroundPoint, kSearchKinds };
    FailedSearch m_failed[kSearchKinds];
    bool KnownToFail(Search kind, const CAPathGrid& grid, engine::Vector3 from, engine::Vector3 to);
    void RememberFailure(Search kind, const CAPathGrid& grid, engine::Vector3 from, engine::Vector3 to);
    // A path from the player to `to`, or empty; remembers a failure.
    std::vector<engine::Vector3> SearchFrom(Search kind, CAPathGrid& grid, engine::Vector3 from, engine::Vector3 to);
};
