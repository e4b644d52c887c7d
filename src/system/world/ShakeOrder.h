#pragma once
// A camera shake request: after `delay` seconds, `shakeTimes` seconds of a
// four-step pattern per axis (+1, 0, -1, 0 times the axis's amplitude), each
// axis taking its next step every shake?Times + 1 frames.

class ShakeOrder {
public:
    bool isShake = false;
    float shakeTimes = 0;
    float shakeX = 0, shakeY = 0, shakeZ = 0;
    int shakeXTimes = 0, shakeYTimes = 0, shakeZTimes = 0;
    int shakeXLife = 0, shakeYLife = 0, shakeZLife = 0;
    int directionX = 0, directionY = 0, directionZ = 0;
    float delay = 0;

    // Idle again: every field but the delay back to zero.
    void reset();
};
