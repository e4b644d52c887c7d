/*
 * Compares the device's memory size with two writable static limits, both 6144 at start; a device
 * exactly at a limit passes, and a changed limit applies from the next question.
 */
#include "system/assets/CLoaderCache.h"

#include "engine/DeviceFacts.h"

std::shared_ptr<CLoaderCache> CLoaderCache::m_instance;
int32_t CLoaderCache::MEMORY_LIMIT_SIZE_TEXTURE = 6144;
int32_t CLoaderCache::MEMORY_LIMIT_SIZE_AVATAR = 6144;

std::shared_ptr<CLoaderCache> CLoaderCache::GetInstance() {
    if (!m_instance) m_instance = std::make_shared<CLoaderCache>();
    return m_instance;
}

bool CLoaderCache::IsCacheUITexture() const {
    return engine::DeviceFacts::GetSystemMemorySize() >= MEMORY_LIMIT_SIZE_TEXTURE;
}
bool CLoaderCache::IsCacheAvatar() const {
    return engine::DeviceFacts::GetSystemMemorySize() >= MEMORY_LIMIT_SIZE_AVATAR;
}
