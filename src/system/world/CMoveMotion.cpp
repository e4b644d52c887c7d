/*
 * Moves an avatar along a straight run or a list of points, and through charges and pushes that
 * take over from them. The request methods mainly record a target, a direction and a remaining
 * distance; onUpdate then turns the body and advances a charge, a push or a run, in that order of
 * priority. Each step goes through Move, which sets the body back to floor height. A run ends in
 * MoveComplete, a charge or push ends inside forcedRun and may hand over to a waiting path, and
 * both ends fire the one-shot callback.
 */
#include "system/world/CMoveMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "system/core/log/DB.h"
#include "system/core/util/CMathX.h"
#include "system/ui/input/CJoySystem.h"
#include "system/ui/input/COnClick.h"
#include "system/world/AvatarEffectServices.h"
#include "system/world/CAnimationMotion.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CSceneManager.h"

using engine::Vector3;

void CMoveMotion::DeclareFields(engine::Fields<CMoveMotion>& f) {
    f.Field("uid", &CMoveMotion::uid);
    f.Field("uType", &CMoveMotion::uType);
    f.Field("isWalk", &CMoveMotion::isWalk);
}

void CMoveMotion::Awake() {
    // A transform already given through setAvatar is kept.
    if (!m_transform) m_transform = engine::Ref<engine::Transform>(GetTransform());
    onAwake();
}

void CMoveMotion::onAwake() {
    m_vDirectionMove = Vector3::forward();
    m_vDirectionPos = Vector3::zero();
}

engine::GameObject* CMoveMotion::getAvatar() const { return m_transform ? m_transform->GetGameObject() : nullptr; }

void CMoveMotion::setAvatar(engine::GameObject* go) {
    m_transform = engine::Ref<engine::Transform>(go ? go->GetTransform() : nullptr);
}

void CMoveMotion::setMoveSpeed(float value) {
    m_FirstSpeed = value;
    // Refreshed at once because the paused branch of runToDirection uses m_step without
    // recomputing it.
    m_step = engine::Time::GetDeltaTime() * getMoveSpeed();
}

// Measures on the ground plane only, so a height difference cannot keep a run from reaching its
// stop distance. Without a body the result is 0, which reads as arrived.
float CMoveMotion::GetDistanceToEnd(Vector3 point) {
    if (!Body()) return 0;
    const Vector3 p = Body()->GetPosition();
    m_TmpVec2A = {p.x, p.z};
    m_TmpVec2B = {point.x, point.z};
    const float d = engine::Vector2::Distance(m_TmpVec2A, m_TmpVec2B);
    return d < kNearZero ? 0.0f : d;
}

void CMoveMotion::AimAt(Vector3 target) {
    const Vector3 from = Body() ? Body()->GetPosition() : Vector3::zero();
    m_vDirectionPos = target;
    m_vDirectionMove = CMathX::Direction(from, target);
    // m_currentDistance counts down with the steps, while m_currentDistanceT keeps the full
    // segment length that runToDirection divides into whole steps.
    m_currentDistance = m_currentDistanceT = Vector3::Distance(from, target);
    m_fAngleDesireY = CMathX::GetEualrAngleFormDirection(m_vDirectionMove).y;
    isTurnto = false;
}

void CMoveMotion::setMotionRun(Vector3 _directPos, float pDis, bool pIsWalk) {
    if (m_isCharge || m_isBePushed) return;
    // A request for the present position returns before any state changes, so it brings no
    // completion and no callback.
    if (Body() && Body()->GetPosition() == _directPos) return;
    AimAt(_directPos);
    m_isMoveStop = false;
    m_stopDis = pDis;
    isIdle = false;
    m_moveDistance = m_currentDistance;
    isWalk = pIsWalk;
    if (animationMotion && animationMotion->CurrentAnimation()) {
        const char* clip = isWalk ? "walk" : "run";
        // Played only when the clip differs, so repeated requests do not restart the walk or run
        // cycle.
        if (animationMotion->CurrentAnimation()->getName() != clip) animationMotion->play(clip);
    }
}

bool CMoveMotion::setMovePath(const std::vector<Vector3>& pPath, float pDis, float pMoveDis) {
    if (pPath.empty()) {
        DB::LogWarning("CMoveMotion.setMovePath: empty path refused");
        return false;
    }
    // A copy first: the caller may pass this very list back.
    std::vector<Vector3> path = pPath;
    if (m_isCharge || m_isBePushed) {
        // The charge or push keeps its own target; the path starts from
        // wherever that leaves the avatar.
        m_PathList = std::move(path);
        // Here the list keeps its first point too; forcedRun takes it off and aims at it once the
        // forced move ends.
        m_aimAfterForced = true;
    } else {
        const Vector3 first = path.front();
        // The first point becomes the current target and the list holds only what follows: A, B, C
        // aims at A and keeps B, C.
        path.erase(path.begin());
        m_PathList = std::move(path);
        AimAt(first);
    }
    pause = false;
    m_isMoveStop = false;
    isIdle = false;
    m_stopDis = pDis;
    m_moveDistance = pMoveDis;
    return true;
}

void CMoveMotion::Charge(Vector3 pEndPos, float pSpeed, float pRushReadyTime) {
    // Stays set after the charge, so an interrupted run does not resume; only a path given during
    // the charge clears it.
    m_isMoveStop = true;
    m_aimAfterForced = false;
    rushReadyTime = pRushReadyTime;
    m_PathList.clear();
    m_isCharge = true;
    m_ChargeSpeed = pSpeed;
    const Vector3 from = Body() ? Body()->GetPosition() : Vector3::zero();
    m_vDirectionPos = {pEndPos.x, CSceneManager::getFloorY(pEndPos.x, pEndPos.z), pEndPos.z};
    m_vDirectionMove = CMathX::Direction(from, m_vDirectionPos);
    m_currentDistance = Vector3::Distance(from, m_vDirectionPos);
    // The charge faces its target immediately. Marking the turn as done stops updateCharacterTurn
    // from pulling the body back to the previous desired yaw.
    isTurnto = true;
    // The look target uses the body's own height, which keeps the body from tilting towards higher
    // or lower ground.
    if (Body()) Body()->LookAt({pEndPos.x, from.y, pEndPos.z});
}

// Unlike a charge, a push leaves the facing and isTurnto alone, so the body slides as it stands
// and a turn in progress carries on.
void CMoveMotion::BePushed(Vector3 pPos, float pSpeed, float pPushReadyTime) {
    m_isMoveStop = true;
    m_aimAfterForced = false;
    pushReadyTime = pPushReadyTime;
    m_PathList.clear();
    m_isBePushed = true;
    m_BePushedSpeed = pSpeed;
    const Vector3 from = Body() ? Body()->GetPosition() : Vector3::zero();
    m_vDirectionPos = {pPos.x, CSceneManager::getFloorY(pPos.x, pPos.z), pPos.z};
    m_vDirectionMove = CMathX::Direction(from, m_vDirectionPos);
    m_currentDistance = Vector3::Distance(from, m_vDirectionPos);
}

void CMoveMotion::MoveComplete() {
    m_currentDistance = m_currentDistanceT = 0;
    m_isMoveStop = true;
    isTurnto = true;
    isIdle = true;
    pausePoint = Vector3::zero();
    // Comes last, so a callback that starts a new run overwrites the stopped state and clears
    // isIdle before onUpdate looks at it.
    FireCallback();
}

void CMoveMotion::setAngleDesireY(Vector3 _angle) {
    m_fAngleDesireY = _angle.y;
    isTurnto = false;
}

// Drops the pending callback without firing it.
void CMoveMotion::reset() {
    m_isMoveStop = true;
    m_PathList.clear();
    m_aimAfterForced = false;
    m_callBack = nullptr;
    callBackParam = {};
}

void CMoveMotion::FireCallback() {
    if (!m_callBack) return;
    // Cleared before the call, so the callback may install the next one.
    EVENT_ELEMENT cb = std::move(m_callBack);
    script::Value param = std::move(callBackParam);
    m_callBack = nullptr;
    callBackParam = {};
    cb(param);
}

bool CMoveMotion::IsMyself() const {
    const CAvatar* me = CAvatarManager::getInstance()->m_myselfAvatar.get();
    return me && me->uid == uid;
}

bool CMoveMotion::CheckComplete() const {
    COnClick* click = COnClick::getInstance();
    if (click && click->HasNextTarget()) return true;
    CJoySystem* joy = CJoySystem::getInstance();
    return joy && joy->HasNextTarget();
}

void CMoveMotion::onUpdate() {
    if (Body() && !isTurnto) updateCharacterTurn();
    if (m_isCharge)
        forcedRun(rushReadyTime, m_isCharge, m_ChargeSpeed);
    else if (m_isBePushed)
        forcedRun(pushReadyTime, m_isBePushed, m_BePushedSpeed);
    else if (!m_isMoveStop)
        runToDirection();
    // Checked after the movement, so a run that completes in this frame also changes to idle in
    // this frame.
    if (isIdle) Idle();
}

void CMoveMotion::runToDirection() {
    if (pause) {
        // Held at the segment's end: the last step, never past the target.
        const float left = GetDistanceToEnd(m_vDirectionPos);
        if (left > 0 && Move(m_vDirectionMove * std::min(m_step, left))) {
            m_currentDistance -= m_step;
            m_moveDistance -= m_step;
        }
        return;
    }
    const float d = GetDistanceToEnd(endPoint());
    if (d <= m_stopDis) {
        if (m_isMoveStop) return;
        // While click or joystick input has another target waiting, the local player's run is not
        // completed, so neither the idle state nor the callback comes in between.
        if (IsMyself() && CheckComplete()) return;
        MoveComplete();
        return;
    }
    m_step = engine::Time::GetDeltaTime() * getMoveSpeed();
    // A zero step is excluded because it would be the divisor here and below.
    if (m_step > 0 && std::fmod(m_currentDistanceT, m_step) != 0.0f) {
        // Whole steps per segment; ties go to even as in banker's rounding.
        const float n = std::max(1.0f, std::nearbyint(m_currentDistanceT / m_step));
        m_step = m_currentDistanceT / n;
    }
    m_step = std::min(m_step, d);
    // When one step would use up the segment, the step goes towards the next point instead,
    // cutting the corner slightly. AimAt measures from the real position, so the shortcut does not
    // add up over a path.
    if (m_currentDistance <= m_step && !m_PathList.empty()) {
        const Vector3 next = m_PathList.front();
        m_PathList.erase(m_PathList.begin());
        AimAt(next);
    }
    if (Move(m_vDirectionMove * m_step)) {
        m_currentDistance -= m_step;
        m_moveDistance -= m_step;
    }
}

// The references bind to the members of either the charge or the push, so the countdown and the
// cleared flag persist between frames. No movement happens until the ready time has run out.
void CMoveMotion::forcedRun(float& readyTime, bool& active, float speed) {
    const float dt = engine::Time::GetDeltaTime();
    if (readyTime > 0) {
        readyTime -= dt;
        return;
    }
    if (m_currentDistance <= 0) {
        active = false;
        m_currentDistance = 0;
        m_vDirectionPos.y = CSceneManager::getFloorY(m_vDirectionPos.x, m_vDirectionPos.z);
        // The last step may overshoot, and this puts the body exactly on the target. With distance
        // 1 and steps of 0.4 the rest goes 0.6, 0.2, -0.2, and the fourth frame lands here. It
        // must precede AimAt, which measures from the body.
        if (Body()) Body()->SetPosition(m_vDirectionPos);
        if (m_aimAfterForced && !m_PathList.empty()) {
            const Vector3 first = m_PathList.front();
            m_PathList.erase(m_PathList.begin());
            AimAt(first);
        }
        m_aimAfterForced = false;
        // By now the active flag is cleared, so a callback that requests a new run is accepted
        // instead of refused.
        FireCallback();
        return;
    }
    m_currentDistance -= dt * speed;
    Move(m_vDirectionMove * (dt * speed));
}

void CMoveMotion::updateCharacterTurn() {
    const float yaw = Body()->GetEulerAngles().y;
    // Angles wrap: 359.9 and 0.05 are a quarter degree apart, not 359.85.
    float gap = std::fmod(std::fabs(yaw - m_fAngleDesireY), 360.0f);
    // Picks the shorter way round: 350 and 10 differ by 340, which becomes 20.
    gap = std::min(gap, 360.0f - gap);
    if (gap > kTurnDoneDegrees) {
        // The wanted rotation holds yaw only, so any pitch or roll is eased out along with the
        // turn.
        const engine::Quaternion want = engine::Quaternion::Euler(0, m_fAngleDesireY, 0);
        const float t = engine::Time::GetDeltaTime() * kTurnRate;
        Body()->SetRotation(engine::Quaternion::Slerp(Body()->GetRotation(), want, t));
        TurnBackDetachedEffects(t);
    } else {
        isTurnto = true;
    }
}

void CMoveMotion::TurnBackDetachedEffects(float t) {
    AvatarEffectServices* efx = AvatarEffectServices::Quiet();
    if (!efx) return;
    efx->DetachedEffects(Body()->GetGameObject(), m_detachedEffects);
    // They keep facing world forward while the body turns under them.
    const engine::Quaternion forward = engine::Quaternion::identity();
    for (const auto& fx : m_detachedEffects) {
        if (fx) fx->SetRotation(engine::Quaternion::Slerp(fx->GetRotation(), forward, t));
    }
    // Emptied after use so that no effect references are held between frames.
    m_detachedEffects.clear();
}

// Clears its flag first, so it acts once per stop. The local player, the pet and the summons are
// skipped, and for others only a walk or run clip is replaced, which leaves an attack or other
// clip playing.
void CMoveMotion::Idle() {
    isIdle = false;
    if (IsMyself()) return;
    CAvatarManager* reg = CAvatarManager::getInstance();
    if (const CAvatar* pet = reg->m_mypetAvatar.get(); pet && pet->uid == uid) return;
    if (reg->m_mySummon.count(uid)) return;
    if (!animationMotion || !animationMotion->CurrentAnimation()) return;
    const std::string& clip = animationMotion->CurrentAnimation()->getName();
    if (clip == "walk" || clip == "run") animationMotion->play("idle");
}

// Returns false without a body or controller, so runToDirection leaves its distance counters
// unchanged. The controller decides x and z, then the height is overwritten with the floor's at
// that spot.
bool CMoveMotion::Move(Vector3 _vecto) {
    if (!Body() || !m_characterController) return false;
    m_characterController->Move(_vecto);
    Vector3 p = Body()->GetPosition();
    p.y = CSceneManager::getFloorY(p.x, p.z);
    Body()->SetPosition(p);
    m_currentPos = p;
    return true;
}
