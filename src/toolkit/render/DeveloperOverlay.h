#pragma once
// A picture of the developer drawing of the last frame: the debug shapes
// (DebugDraw) as a camera sees them, then the immediate-mode GUI's labels,
// buttons and boxes (ImmediateGui) over them, composited in software into a
// pixel texture. What the engine only records becomes visible to a developer
// running headless.

#include <string>

#include "engine/Camera.h"
#include "engine/Color.h"
#include "toolkit/render/PixelTexture.h"
#include "toolkit/text/FontFace.h"

namespace toolkit {

class DeveloperOverlay {
public:
    // Shapes through `camera` (none: no shapes), then the GUI, with `font`
    // (none: boxes and buttons without their texts).
    static void Render(const engine::Camera* camera, PixelTexture& target, FontFace* font);
    // A screen-sized picture over black, through the main camera, written as
    // a PNG; false (and a log line) when it cannot be written.
    static bool Capture(const std::string& path);
    // The font the capture writes with: Latin with a CJK fallback from the
    // system's font folder, or none when neither is installed.
    static engine::Ref<FontFace> DefaultFont();

    // Primitives, in the texture's own pixels (y from the bottom).
    static void BlendPixel(PixelTexture& t, int x, int y, engine::Color c);
    static void DrawLine(PixelTexture& t, float x0, float y0, float x1, float y1, engine::Color c);
};

}  // namespace toolkit
