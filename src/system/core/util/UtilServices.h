#pragma once
// What the helpers ask of subsystems built after core: the world view's floor
// height and backup-exclusion call, and the Android available memory. The top
// of the system implements and installs it at start.

#include <cstdint>

#include "engine/Service.h"

class UtilServices : public engine::Service<UtilServices> {
public:
    static constexpr const char* kServiceName = "UtilServices";

    virtual float GetFloorY(float x, float z) = 0;  // CSceneManager::getFloorY
    virtual void SkipICloud() = 0;                  // CSceneManager::SkipICloud
    virtual int64_t GetAvailableMemory() = 0;       // AndroidUtil::GetAvailableMemory, bytes
};
