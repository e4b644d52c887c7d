#pragma once
// The start-up driver's component hosts the tasks of services below it (the
// statistics points, the word-filter load). The driver sits at the top of the
// system, so it tells core how it is reached when its type is registered.

#include "engine/Behaviour.h"

class DriverHost {
public:
    using Getter = engine::Behaviour* (*)();

    static void Set(Getter getter) { s_getter = getter; }
    // The driver (its getter adds one to the main camera's object when
    // missing); null before the driver is registered or without a main camera.
    static engine::Behaviour* Get() { return s_getter ? s_getter() : nullptr; }

private:
    static inline Getter s_getter = nullptr;
};
