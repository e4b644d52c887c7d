#pragma once
// The start-up driver's component hosts the tasks of services below it (the
// statistics points, the word-filter load). The driver sits at the top of the
// system, which implements and installs this service at start.

#include "engine/SwitchableComponent.h"
#include "engine/Service.h"

class DriverHost : public engine::Service<DriverHost> {
public:
    static constexpr const char* kServiceName = "DriverHost services";

    // The driver (its getter adds one to the main camera's object when
    // missing); null without a main camera.
    virtual engine::SwitchableComponent* GetDriver() = 0;

    // The driver, or null (once an error line) when the service is missing.
    static engine::SwitchableComponent* Driver() {
        DriverHost* host = Find();
        return host ? host->GetDriver() : nullptr;
    }
};
