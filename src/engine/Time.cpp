/*
 * Keeps the frame clocks in one shared struct and divides scaled time into fixed steps. BeginFrame
 * must come first in a frame: it advances the clocks and sets the step allowance. NextFixedStep is
 * then called until it returns false, and each true moves fixedTime one step closer to time. While
 * inFixed is set, GetDeltaTime and GetTime read the fixed clock instead of the frame clock.
 */
#include "engine/Time.h"

#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
struct Clocks {
    double delta = 0, unscaledDelta = 0;
    double time = 0, unscaledTime = 0, realtime = 0;
    double fixedTime = 0;
    double fixedDelta = 0.02;
    double maxDelta = 1.0 / 3.0;
    int fixedStepsLeft = 0;  // fixed steps still allowed this frame
    float timeScale = 1.0f;
    int frameCount = 0;
    bool inFixed = false;
};
Clocks g;
}  // namespace

float Time::GetDeltaTime() { return static_cast<float>(g.inFixed ? g.fixedDelta : g.delta); }
float Time::GetUnscaledDeltaTime() { return static_cast<float>(g.unscaledDelta); }
float Time::GetTimeScale() { return g.timeScale; }
// NaN fails the comparison as well and becomes 0.
void Time::SetTimeScale(float scale) { g.timeScale = scale > 0 ? scale : 0.0f; }
int Time::GetFrameCount() { return g.frameCount; }
float Time::GetTime() { return static_cast<float>(g.inFixed ? g.fixedTime : g.time); }
double Time::GetTimeAsDouble() { return g.inFixed ? g.fixedTime : g.time; }
float Time::GetUnscaledTime() { return static_cast<float>(g.unscaledTime); }
double Time::GetUnscaledTimeAsDouble() { return g.unscaledTime; }
float Time::GetRealtimeSinceStartup() { return static_cast<float>(g.realtime); }
double Time::GetRealtimeSinceStartupAsDouble() { return g.realtime; }
float Time::GetFixedDeltaTime() { return static_cast<float>(g.fixedDelta); }
void Time::SetFixedDeltaTime(float step) {
    if (step > 0) g.fixedDelta = step;
}
float Time::GetFixedTime() { return static_cast<float>(g.fixedTime); }
double Time::GetFixedTimeAsDouble() { return g.fixedTime; }
float Time::GetMaximumDeltaTime() { return static_cast<float>(g.maxDelta); }
void Time::SetMaximumDeltaTime(float t) {
    if (t > 0) g.maxDelta = t;
}
bool Time::InFixedTimeStep() { return g.inFixed; }

// Settings such as the time scale and the fixed step go back to their defaults too.
void Time::Reset() { g = Clocks{}; }

void Time::BeginFrame(float unscaledDt) {
    double dt = unscaledDt > 0 ? unscaledDt : 0.0;
    g.unscaledDelta = dt;
    g.delta = dt * g.timeScale;
    g.unscaledTime += dt;
    g.realtime += dt;
    g.time += g.delta;
    // By default (1/3) / 0.02 is 16.67, so 17 steps. The 1e-9 stops a ratio that rounding left
    // just above a whole number from gaining a step, and max keeps one step when maxDelta is the
    // smaller.
    g.fixedStepsLeft = std::max(1, static_cast<int>(std::ceil(g.maxDelta / g.fixedDelta - 1e-9)));
    ++g.frameCount;
    Log::SetFrameNumber(g.frameCount);
}

bool Time::NextFixedStep() {
    // Small tolerance so 0.02-steps land on frame times that are sums of 0.02.
    constexpr double eps = 1e-9;
    if (g.fixedTime + g.fixedDelta > g.time + eps) {
        g.inFixed = false;
        return false;
    }
    // Whole steps are dropped and the fraction is kept: with time 10.05, fixedTime 9.0 and a step
    // of 0.02, fixedTime becomes 10.04.
    if (g.fixedStepsLeft <= 0) {
        // Too far behind (a long stall): drop the backlog instead of a burst.
        g.fixedTime = g.time - std::fmod(g.time - g.fixedTime, g.fixedDelta);
        g.inFixed = false;
        return false;
    }
    --g.fixedStepsLeft;
    g.fixedTime += g.fixedDelta;
    g.inFixed = true;
    return true;
}

// For a loop left early; NextFixedStep clears the flag itself when it returns false.
void Time::EndFixedSteps() { g.inFixed = false; }

}  // namespace engine
