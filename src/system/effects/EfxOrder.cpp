/*
 * Puts an order back to its defaults for reuse, except that particlesScale becomes 1, while a
 * newly constructed order has 0.
 */
#include "system/effects/EfxOrder.h"

void EfxOrder::reset() {
    parent = nullptr;
    duration = 0;
    name.clear();
    delay = 0;
    buf_delay = 0;
    scale = {1, 1, 1};
    callback = EVENT_ELEMENT();
    param = script::Value();
    key.clear();
    particlesScale = 1;
    isForce = false;
    isSkill = false;
    layer = kDefaultLayer;
    moveParam.reset();
}
