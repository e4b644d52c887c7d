/*
 * Resets a shake by assigning a default object, keeping only delay.
 */
#include "system/world/ShakeOrder.h"

void ShakeOrder::reset() {
    const float keep = delay;
    *this = ShakeOrder();
    delay = keep;
}
