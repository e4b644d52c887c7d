/*
 * Keeps three replaceable callbacks in function-local statics and forwards calls to them. While
 * none is installed, or after Reset empties them, the two getters return 0 and SkipICloud does
 * nothing.
 */
#include "system/core/util/UtilServices.h"

namespace {

// Created on first use, so a caller running during static initialization still finds it built.
UtilServices::FloorYFn& FloorY()
{
    static UtilServices::FloorYFn fn;
    return fn;
}
UtilServices::SkipICloudFn& Skip()
{
    static UtilServices::SkipICloudFn fn;
    return fn;
}
UtilServices::MemoryFn& Memory()
{
    static UtilServices::MemoryFn fn;
    return fn;
}

}  // namespace

void UtilServices::SetFloorY(FloorYFn fn) { FloorY() = std::move(fn); }
float UtilServices::GetFloorY(float x, float z) { return FloorY() ? FloorY()(x, z) : 0.0f; }
void UtilServices::SetSkipICloud(SkipICloudFn fn) { Skip() = std::move(fn); }
void UtilServices::SkipICloud()
{
    if (Skip()) Skip()();
}
void UtilServices::SetAvailableMemory(MemoryFn fn) { Memory() = std::move(fn); }
int64_t UtilServices::GetAvailableMemory() { return Memory() ? Memory()() : 0; }

void UtilServices::Reset()
{
    FloorY() = nullptr;
    Skip() = nullptr;
    Memory() = nullptr;
}
