#pragma once
// Frame clocks. Advanced by Engine::Frame; times are kept in double and read
// as float like the engine's properties (GetTimeAsDouble for exact sums).

namespace engine {

class Time {
public:
    // Inside FixedStep this is the fixed step.
    static float GetDeltaTime();
    static float GetUnscaledDeltaTime();
    static float GetTimeScale();
    static void SetTimeScale(float scale);  // negative values read as 0
    static int GetFrameCount();
    static float GetTime();
    static double GetTimeAsDouble();
    static float GetUnscaledTime();
    static double GetUnscaledTimeAsDouble();
    // Sum of the unscaled frame deltas: real time under Engine::Run, the
    // simulated clock under Frame(dt).
    static float GetRealtimeSinceStartup();
    static double GetRealtimeSinceStartupAsDouble();
    static float GetFixedDeltaTime();
    static void SetFixedDeltaTime(float step);  // values <= 0 are refused
    static float GetFixedTime();
    static double GetFixedTimeAsDouble();
    // Fixed steps in one frame cover at most this much time; a longer backlog
    // (a stall, a huge simulated dt) is dropped. Delta time itself is not clamped.
    static float GetMaximumDeltaTime();
    static void SetMaximumDeltaTime(float t);
    static bool InFixedTimeStep();

private:
    friend class Engine;
    static void Reset();
    static void BeginFrame(float unscaledDt);
    static bool NextFixedStep();  // true while a fixed step is due; advances fixedTime
    static void EndFixedSteps();
};

}  // namespace engine
