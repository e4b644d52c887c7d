#pragma once
// An avatar's movement: runs to a point, follows a list of points, charges,
// is pushed back, turns the body toward the direction of travel, and reports
// the end of a move through a one-shot callback. It sits on the avatar's
// object, but the engine does not tick it: the avatar calls onUpdate right
// after its animation step, so a move sees the frame's clip.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/CharacterController.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "script/Value.h"
#include "system/core/callbacks/CallbackTypes.h"

class CAnimationMotion;

class CMoveMotion : public engine::SwitchableComponent {
public:
    static constexpr float kDefaultSpeed = 10.0f;
    // Horizontal distances below this count as arrived.
    static constexpr float kNearZero = 0.1f;
    // The turn is over within this many degrees of the wanted yaw.
    static constexpr float kTurnDoneDegrees = 0.2f;
    static constexpr float kTurnRate = 50.0f;

    EVENT_ELEMENT m_callBack;
    script::Value callBackParam;
    uint32_t uid = 0;
    int32_t uType = 0;
    bool isIdle = false;
    bool isWalk = false;
    bool isTurnto = true;
    bool pause = false;
    engine::Vector3 pausePoint;
    engine::Ref<engine::CharacterController> m_characterController;
    std::shared_ptr<CAnimationMotion> animationMotion;
    engine::Ref<engine::Transform> m_transform;
    engine::Vector3 m_vDirectionPos;
    engine::Vector3 m_vDirectionMove;
    float m_FirstSpeed = kDefaultSpeed;
    float m_ChargeSpeed = kDefaultSpeed;
    float m_BePushedSpeed = kDefaultSpeed;
    float m_fAngleDesireY = 0;
    std::vector<engine::Vector3> m_PathList;
    float m_currentDistance = 0;
    float m_currentDistanceT = 0;
    bool m_isMoveStop = true;
    bool m_isCharge = false;
    bool m_isBePushed = false;
    float rushReadyTime = 0;
    float pushReadyTime = 0;
    engine::Vector3 m_currentPos;
    float m_stopDis = 0;
    // The caller's whole walk length, counted down by each run step.
    float m_moveDistance = 0;
    float m_step = 0;
    engine::Vector2 m_TmpVec2A, m_TmpVec2B;

    // The avatar object whose transform moves.
    engine::GameObject* getAvatar() const;
    void setAvatar(engine::GameObject* go);
    bool IsMoveStop() const { return m_isMoveStop; }
    float getMoveSpeed() const { return isWalk ? m_FirstSpeed * 0.5f : m_FirstSpeed; }
    void setMoveSpeed(float value);
    engine::Vector3 moveTarget() const { return m_vDirectionPos; }
    engine::Vector3 endPoint() const { return m_PathList.empty() ? m_vDirectionPos : m_PathList.back(); }
    const std::vector<engine::Vector3>& movePath() const { return m_PathList; }

    // Horizontal (X, Z) distance from the avatar to the point; under 0.1 is 0.
    float GetDistanceToEnd(engine::Vector3 point);

    // Runs to one point, done within pDis of it. Ignored while charging or
    // pushed, or when already standing there.
    void setMotionRun(engine::Vector3 _directPos, float pDis, bool pIsWalk);
    // Follows the points, done within pDis of the last. An empty list is
    // refused: nothing changes.
    bool setMovePath(const std::vector<engine::Vector3>& pPath, float pDis, float pMoveDis);
    void Charge(engine::Vector3 pEndPos, float pSpeed, float pRushReadyTime);
    void BePushed(engine::Vector3 pPos, float pSpeed, float pPushReadyTime);
    void MoveComplete();
    void setPause(bool isPause) { pause = isPause; }
    // Stops where it stands, without completing.
    void setStay() { m_isMoveStop = true; }
    void setAngleDesireY(engine::Vector3 _angle);
    // Stops and drops the callback: it never fires for this move.
    void reset();
    void dispose() { m_transform = nullptr; }
    void onAwake();
    // The per-frame step: turn, then charge, push or run, then the idle switch.
    void onUpdate();

    // The local player's end of a move: whether the map press (first) or the
    // joystick asked for another step; then the move does not complete yet.
    bool CheckComplete() const;

    static void DeclareFields(engine::Fields<CMoveMotion>& f);

protected:
    void Awake() override;

private:
    // A path given during a charge or push: its first point is aimed at
    // when that ends.
    bool m_aimAfterForced = false;
    // Scratch of the turn step, kept so turning allocates once.
    std::vector<engine::Ref<engine::Transform>> m_detachedEffects;

    engine::Transform* Body() const { return m_transform.get(); }
    // Aims the current segment at the target from where the avatar stands.
    void AimAt(engine::Vector3 target);
    void runToDirection();
    // The charge and push steps differ only in their fields.
    void forcedRun(float& readyTime, bool& active, float speed);
    void updateCharacterTurn();
    // One turn step's share (t) of the way back to world forward for the
    // effects under the avatar that keep their own facing.
    void TurnBackDetachedEffects(float t);
    void Idle();
    bool Move(engine::Vector3 _vecto);
    void FireCallback();
    bool IsMyself() const;
};
