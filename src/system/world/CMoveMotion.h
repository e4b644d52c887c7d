#pragma once
// An avatar's movement. Least form: the scripts (or tests) start a move and
// report that a grid step ended; the end of a step asks the map press and
// then the joystick for the next one before the move completes.

#include <cstdint>
#include <memory>

#include "engine/CharacterController.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector3.h"
#include "script/Value.h"
#include "system/core/callbacks/CallbackTypes.h"

class CAnimationMotion;

class CMoveMotion : public engine::SwitchableComponent {
public:
    uint32_t uid = 0;
    int32_t uType = 0;
    std::shared_ptr<CAnimationMotion> animationMotion;
    engine::Ref<engine::CharacterController> m_controller;
    // The last run asked for: its target point and stop distance.
    engine::Vector3 m_runTarget;
    float m_runDis = 0;
    bool m_runWalk = false;
    int runCount = 0;

    // Starts a run to the point, stopping within dis of it.
    void setMotionRun(engine::Vector3 pos, float dis, bool walk);
    // Stops, and drops the completion callback.
    void reset();

    bool m_isMoveStop = true;
    bool IsMoveStop() const { return m_isMoveStop; }
    // Fired once when the current move completes (cleared first).
    EVENT_ELEMENT m_callBack;
    script::Value callBackParam;
    void StartMove() { m_isMoveStop = false; }
    // The end of the current step: the local player's avatar walks on when
    // the map press or the joystick has a next cell; otherwise it stops.
    void CheckComplete();
};
