#pragma once
// An avatar's movement. Least form: the scripts (or tests) start a move and
// report that a grid step ended; the end of a step asks the map press and
// then the joystick for the next one before the move completes.

#include "engine/SwitchableComponent.h"
#include "script/Value.h"
#include "system/core/callbacks/CallbackTypes.h"

class CMoveMotion : public engine::SwitchableComponent {
public:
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
