#pragma once
// The device-memory thresholds (megabytes) from which avatars and UI
// textures stay in the keep-alive pool.

#include <cstdint>
#include <memory>

class CLoaderCache {
public:
    static std::shared_ptr<CLoaderCache> GetInstance();
    static int32_t MEMORY_LIMIT_SIZE_TEXTURE;
    static int32_t MEMORY_LIMIT_SIZE_AVATAR;

    bool IsCacheUITexture() const;
    bool IsCacheAvatar() const;

private:
    static std::shared_ptr<CLoaderCache> m_instance;
};
