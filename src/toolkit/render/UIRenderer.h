#pragma once
// Software compositing of the draw calls of every panel a camera draws, in
// panel depth and draw-call order, into a pixel texture. Each quad is the
// texture region its UVs name, mapped onto the quad's corners (upright or
// turned; turned edges are antialiased) and tinted by its colour, clipped
// to the panel's clip rectangle (taken upright on screen), fading to
// nothing over the panel's clip softness towards its edges.

#include "engine/Camera.h"
#include "toolkit/render/PixelTexture.h"

namespace toolkit {

class UIRenderer {
public:
    static void Render(const engine::Camera& camera, PixelTexture& target);
    // Quads drawn by the last Render (for tests and measurements).
    static int lastQuadCount();
};

}  // namespace toolkit
