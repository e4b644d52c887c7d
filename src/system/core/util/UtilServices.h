#pragma once
// What the helpers ask of subsystems built after core: the world view's
// floor height and backup-exclusion call, and the Android available memory.
// The later subsystems fill these slots when they start; until then each
// answers with the least behaviour core can give on its own.

#include <cstdint>
#include <functional>

class UtilServices {
public:
    using FloorYFn = std::function<float(float x, float z)>;
    using SkipICloudFn = std::function<void()>;
    using MemoryFn = std::function<int64_t()>;

    // CSceneManager::getFloorY; 0 until the world view fills it.
    static void SetFloorY(FloorYFn fn);
    static float GetFloorY(float x, float z);
    // CSceneManager::SkipICloud; nothing until filled.
    static void SetSkipICloud(SkipICloudFn fn);
    static void SkipICloud();
    // AndroidUtil::GetAvailableMemory in bytes; 0 (unknown) until filled.
    static void SetAvailableMemory(MemoryFn fn);
    static int64_t GetAvailableMemory();

    // Back to the defaults (tests).
    static void Reset();
};
