#pragma once
// Frame-rate independent easing used by springs and momentum: the step is
// cut into whole milliseconds so that one 100 ms frame and ten 10 ms frames
// end at the same place.

#include <cmath>

#include "engine/Vector3.h"

namespace toolkit {

class UIMath {
public:
    // Moves `from` ms times by strength/1000 of the remaining distance, with
    // ms the frame time capped at one second, in milliseconds, rounded.
    template <typename T>
    static T SpringLerp(T from, T to, float strength, float dt) {
        const int ms = Milliseconds(dt);
        const float k = strength * 0.001f;
        for (int i = 0; i < ms; ++i) from = from + (to - from) * k;
        return from;
    }
    // Decays a velocity (units per second) by strength/1000 per millisecond
    // and returns the distance covered meanwhile.
    static engine::Vector3 SpringDampen(engine::Vector3& velocity, float strength, float dt) {
        const int ms = Milliseconds(dt);
        const float keep = 1 - strength * 0.001f;
        if (ms <= 0) return engine::Vector3::zero();
        if (keep <= 0) {
            velocity = engine::Vector3::zero();
            return engine::Vector3::zero();
        }
        const float total = std::pow(keep, static_cast<float>(ms));
        // Sum of v * keep^i * 1 ms for i = 1..ms.
        const engine::Vector3 moved = velocity * (0.001f * keep * (1 - total) / (1 - keep));
        velocity = velocity * total;
        return moved;
    }
    static int Milliseconds(float dt) {
        if (!(dt > 0)) return 0;
        if (dt > 1) dt = 1;
        return static_cast<int>(std::lround(dt * 1000));
    }
};

}  // namespace toolkit
