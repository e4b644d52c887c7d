#pragma once
// A clip event: a script event that fires once per play when its clip has
// played for a given number of seconds (hits, effects and sounds timed to
// an attack). It reaches the scripts through the event queue, late in the
// frame, as HandleEvent(event id, CClipEvent.ClipSata).

#include <cstdint>
#include <string>
#include <vector>

class CClipEvent {
public:
    // What the scripts receive with the event.
    struct ClipSata {
        uint32_t uid = 0;
        std::vector<std::string> ParamSe;
        bool hasParams = false;  // ParamSe reads as nil without parameters
    };

    // A negative trigger time becomes 0.
    CClipEvent(std::string name, std::string eventID, float trigger);

    std::string m_strName;
    std::string m_strEventID;
    float m_fRateTrigger = 0;
    std::vector<std::string> m_strParamSet;
    bool m_hasParamSet = false;  // false: the parameter set is null
    bool m_bIsTriggered = false;

    // Queues the event with the avatar's uid, once until reset.
    void CallEvent(uint32_t uid);
    void reset() { m_bIsTriggered = false; }
};
