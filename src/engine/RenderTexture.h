#pragma once
// A render target as a handle: size, depth bits and format. No pixels are
// kept (the engine is headless); image passes and the blit log read the
// handles. Temporary textures come from a pool and are counted, so a pass
// that forgets to release one shows up as a leak.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

enum class RenderTextureFormat { Default = 0, ARGB32, RGB565, ARGBHalf, Depth, DefaultHDR };

const char* RenderTextureFormatName(RenderTextureFormat f);

class RenderTexture : public Object {
public:
    RenderTexture(int width, int height, int depth = 0, RenderTextureFormat format = RenderTextureFormat::Default);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetDepth() const { return m_depth; }
    RenderTextureFormat GetFormat() const { return m_format; }
    bool IsTemporary() const { return m_temporary; }

    // A pooled texture of that description (reused when one is free).
    // Sizes below 1 are made 1.
    static Ref<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                           RenderTextureFormat format = RenderTextureFormat::Default);
    // Gives a temporary texture back; anything else is refused with a warning.
    static void ReleaseTemporary(const Ref<RenderTexture>& texture);
    // Temporary textures handed out and not yet released.
    static int TemporaryInUse();
    // Temporary textures ever created (not reused from the pool).
    static int TemporaryCreated();
    static void ResetForTests();

private:
    int m_width;
    int m_height;
    int m_depth;
    RenderTextureFormat m_format;
    bool m_temporary = false;
    bool m_inUse = false;
};

}  // namespace engine
