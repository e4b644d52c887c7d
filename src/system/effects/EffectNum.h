#pragma once
// A chained child effect of a flight: spawned at a time of the flight or on
// arrival.

#include <string>

struct EffectNum {
    enum TriggeredType : int32_t { TimeTriggered = 0, OverTriggered = 1 };
    TriggeredType triggeredType = TimeTriggered;
    bool isTriggered = false;
    std::string skillName;
    float time = 0;
    // Set when its template could not be had at all: not asked again in this flight.
    bool missing = false;
};
