/*
 * Hands out render target handles from one process-wide pool. GetTemporary reuses a free texture
 * whose description matches exactly or creates one, and ReleaseTemporary only flags it as free, so
 * the pool keeps its reference for the next request. The flag on the texture and the pool's in-use
 * counter change together.
 */
#include "engine/RenderTexture.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

namespace {
struct Pool {
    std::vector<Ref<RenderTexture>> textures;
    int inUse = 0;
    int created = 0;
};
Pool& ThePool() {
    static Pool p;
    return p;
}
}  // namespace

const char* RenderTextureFormatName(RenderTextureFormat f) {
    switch (f) {
        case RenderTextureFormat::Default:
            return "Default";
        case RenderTextureFormat::ARGB32:
            return "ARGB32";
        case RenderTextureFormat::RGB565:
            return "RGB565";
        case RenderTextureFormat::ARGBHalf:
            return "ARGBHalf";
        case RenderTextureFormat::Depth:
            return "Depth";
        case RenderTextureFormat::DefaultHDR:
            return "DefaultHDR";
    }
    // Reached by a value outside the enum, such as one cast from an integer.
    return "Unknown";
}

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Object("RenderTexture"),
      m_width(std::max(1, width)),
      m_height(std::max(1, height)),
      m_depth(depth),
      m_format(format) {}

Ref<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format) {
    Pool& p = ThePool();
    // Clamped before the search because the constructor clamps too: a request for 0x16 has to
    // match a pooled 1x16.
    width = std::max(1, width);
    height = std::max(1, height);
    for (Ref<RenderTexture>& t : p.textures) {
        // A larger free texture does not do: a 256x256 request passes over a free 512x512 one and
        // gets a new texture.
        if (t && !t->m_inUse && t->m_width == width && t->m_height == height && t->m_depth == depth &&
            t->m_format == format) {
            t->m_inUse = true;
            ++p.inUse;
            return t;
        }
    }
    Ref<RenderTexture> t = MakeRef<RenderTexture>(width, height, depth, format);
    t->SetName("TempBuffer " + std::to_string(++p.created) + " " + std::to_string(width) + "x" +
               std::to_string(height));
    t->m_temporary = true;
    t->m_inUse = true;
    ++p.inUse;
    p.textures.push_back(t);
    return t;
}

void RenderTexture::ReleaseTemporary(const Ref<RenderTexture>& texture) {
    RenderTexture* t = texture.get();
    if (!t) return;
    // This also catches a second release of the same texture, which would otherwise lower the
    // counter twice.
    if (!t->m_temporary || !t->m_inUse) {
        Log::Warning("RenderTexture.ReleaseTemporary: '" + t->GetName() + "' is not a temporary texture in use");
        return;
    }
    t->m_inUse = false;
    --ThePool().inUse;
}

int RenderTexture::TemporaryInUse() { return ThePool().inUse; }
int RenderTexture::TemporaryCreated() { return ThePool().created; }

void RenderTexture::ResetForTests() { ThePool() = Pool{}; }

}  // namespace engine
