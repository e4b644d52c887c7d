#pragma once
// Copies between render targets through a material pass. Nothing is drawn
// (the engine is headless); while the blit log is on, every copy is
// recorded with what the pass would have read, so a test can check an
// image pass's order, buffers and parameters frame by frame.

#include <map>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/RenderTexture.h"

namespace engine {

struct BlitRecord {
    Ref<RenderTexture> source;
    Ref<RenderTexture> destination;  // none: the screen
    Ref<Material> material;          // none: a plain copy
    int pass = -1;
    // The material's values when the copy ran.
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, Vector4, std::less<>> vectors;
    std::map<std::string, Ref<RenderTexture>, std::less<>> renderTextures;
    int frame = 0;
};

class Graphics {
public:
    // pass -1: every pass of the material.
    static void Blit(const Ref<RenderTexture>& source, const Ref<RenderTexture>& destination,
                     const Ref<Material>& material = nullptr, int pass = -1);

    // Off by default: a running application keeps no log.
    static void SetBlitLogging(bool on);
    static const std::vector<BlitRecord>& GetBlitLog();
    static void ClearBlitLog();
    static int GetBlitCount();  // every blit since the last reset, logged or not
    static void Reset();
};

}  // namespace engine
