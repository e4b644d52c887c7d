#pragma once
// The start-up driver's component hosts the tasks of services below it (the
// statistics points, the word-filter load). The driver sits at the top of the
// system, so it tells core how it is reached when its type is registered.

#include "engine/SwitchableComponent.h"

class DriverHost {
public:
    using Getter = engine::SwitchableComponent* (*)();

    static void Set(Getter getter) { s_getter = getter; }
    // The driver (its getter adds one to the main camera's object when
    // missing); null before the driver is registered or without a main camera.
    static engine::SwitchableComponent* Get() { return s_getter ? s_getter() : nullptr; }

private:
    static inline Getter s_getter = nullptr;
};
