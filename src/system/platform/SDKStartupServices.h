#pragma once
// What the SDK's success report asks of the start-up driver above it: go on
// with start-up (the driver's hot-update check). The top of the system
// implements and installs it at start.

#include "engine/Service.h"

class SDKStartupServices : public engine::Service<SDKStartupServices> {
public:
    static constexpr const char* kServiceName = "SDKStartupServices";

    virtual void ContinueStartup() = 0;
};
