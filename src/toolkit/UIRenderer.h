#pragma once
// Software compositing of the draw calls of every panel a camera draws, in
// panel depth and draw-call order, into a pixel texture. Quads are taken as
// axis-aligned on screen (UI geometry is); each is the texture region its
// UVs name, scaled to the quad and tinted by its colour, clipped to the
// panel's clip rectangle.

#include "engine/Camera.h"
#include "toolkit/PixelTexture.h"

namespace toolkit {

class UIRenderer {
public:
    static void Render(const engine::Camera& camera, PixelTexture& target);
    // Quads drawn by the last Render (for tests and measurements).
    static int lastQuadCount();
};

}  // namespace toolkit
