#pragma once
// Settings shared by the helpers that play tweens and clip animations when
// their trigger fires: which way to play, what to do when the target object
// is inactive, and whether to hide it when a play finishes.

namespace toolkit {

enum class PlayDirection { Reverse = -1, Toggle = 0, Forward = 1 };
enum class WhenInactive { DoNothing, EnableThenPlay };
enum class DisableWhenFinished { Never, AfterForward, AfterReverse };

// Forward for the trigger's report, turned round by a Reverse direction
// (Toggle is decided by the player).
inline bool PlaysForward(PlayDirection d, bool reportedForward) {
    return d == PlayDirection::Reverse ? !reportedForward : reportedForward;
}

// Documents give the direction as -1, 0 or 1; false for anything else.
inline bool PlayDirectionFrom(int i, PlayDirection& out) {
    if (i < -1 || i > 1) return false;
    out = static_cast<PlayDirection>(i);
    return true;
}

inline bool DisablesAfter(DisableWhenFinished d, bool finishedForward) {
    return (d == DisableWhenFinished::AfterForward && finishedForward) ||
           (d == DisableWhenFinished::AfterReverse && !finishedForward);
}

}  // namespace toolkit
