/*
 * Paints UI geometry on the CPU with pixman. Render clears the target if the camera's flags ask
 * for it, then walks the panels in list order and gives each draw call to DrawBatch, which
 * composites it quad by quad over what is already there, so later quads end up on top. The
 * destination image wraps the target's own memory, so pixels land in the texture directly and
 * Touch follows once they are written.
 */
#include "toolkit/UIRenderer.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "toolkit/UIPanel.h"

namespace toolkit {

using engine::Vector3;

namespace {

// Reset by Render and raised per composited quad; quads that round to no pixels are not counted.
int g_quads = 0;

// pixman expects colours premultiplied by alpha: {1, 0.5, 0, 0.5} becomes {32768, 16384, 0,
// 32768}.
pixman_color_t ToPixman(engine::Color c) {
    auto ch = [](float v) { return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); };
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    return {ch(c.r * a), ch(c.g * a), ch(c.b * a), ch(a)};
}

struct ScreenMap {
    const engine::Camera& cam;
    int w, h;
    // Pixel column and row (top row 0) of a world point.
    void operator()(const Vector3& world, double* x, double* y) const {
        // Viewport y grows upward and rows grow downward: with h = 600, y = 0.25 lands on row 450.
        const Vector3 vp = cam.WorldToViewportPoint(world);
        *x = vp.x * w;
        *y = (1.0 - vp.y) * h;
    }
};

void DrawBatch(const UIBatch& b, pixman_image_t* dest, const ScreenMap& map, int W, int H) {
    pixman_image_t* src = nullptr;
    PixelTexture* tex = b.texture.get();
    if (tex) {
        // The image borrows the texels, so the texture must outlive it. The cast only satisfies
        // pixman's signature; as a source the image is read, not written.
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, tex->width(), tex->height(), const_cast<uint32_t*>(tex->data()),
                                       tex->stride());
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    } else {
        // White leaves the quad's colour, applied through the mask, unchanged.
        const pixman_color_t white{65535, 65535, 65535, 65535};
        src = pixman_image_create_solid_fill(&white);
    }
    if (b.clipped) {
        double x0, y0, x1, y1;
        // The lower clip corner has the larger row, so its y goes to y1.
        map(b.clipMin, &x0, &y1);
        map(b.clipMax, &x1, &y0);
        pixman_region32_t clip;
        const int cx0 = std::clamp(static_cast<int>(std::lround(std::min(x0, x1))), 0, W);
        const int cy0 = std::clamp(static_cast<int>(std::lround(std::min(y0, y1))), 0, H);
        const int cx1 = std::clamp(static_cast<int>(std::lround(std::max(x0, x1))), 0, W);
        const int cy1 = std::clamp(static_cast<int>(std::lround(std::max(y0, y1))), 0, H);
        // Taking min and max and clamping both ends alike keeps the sizes from going negative
        // before the unsigned casts.
        pixman_region32_init_rect(&clip, cx0, cy0, static_cast<unsigned>(cx1 - cx0), static_cast<unsigned>(cy1 - cy0));
        pixman_image_set_clip_region32(dest, &clip);
        pixman_region32_fini(&clip);
    } else {
        // The clip stays on dest between batches, so the previous batch's must be removed.
        pixman_image_set_clip_region32(dest, nullptr);
    }
    const engine::Color tint = b.material ? b.material->color : engine::Color::white();
    const UIGeometry& g = b.geometry;
    // Vertices q and q + 2 are opposite corners and the colour of q serves the whole quad. An
    // incomplete last quad is skipped.
    for (size_t q = 0; q + 3 < g.verts.size(); q += 4) {
        double ax, ay, bx, by;
        map(g.verts[q], &ax, &ay);
        map(g.verts[q + 2], &bx, &by);
        const int dx0 = static_cast<int>(std::lround(std::min(ax, bx)));
        const int dx1 = static_cast<int>(std::lround(std::max(ax, bx)));
        const int dy0 = static_cast<int>(std::lround(std::min(ay, by)));
        const int dy1 = static_cast<int>(std::lround(std::max(ay, by)));
        // This also keeps the divisions for scx and scy away from zero.
        if (dx1 <= dx0 || dy1 <= dy0) continue;
        const pixman_color_t c = ToPixman(g.cols[q] * tint);
        pixman_image_t* mask = pixman_image_create_solid_fill(&c);
        // Without component alpha pixman would use the mask's alpha alone and the tint's hue would
        // be lost.
        pixman_image_set_component_alpha(mask, 1);
        if (tex) {
            // Destination pixel (i, j) of the quad samples this texel.
            const engine::Vector2 uv0 = g.uvs[q], uv1 = g.uvs[q + 2];
            const double sx0 = uv0.x * tex->width(), sx1 = uv1.x * tex->width();
            const double sy0 = (1.0 - uv1.y) * tex->height(), sy1 = (1.0 - uv0.y) * tex->height();
            // Rows run down the screen: an upright quad has its first
            // (bottom) corner on a larger row than its third.
            const bool flipX = ax > bx, flipY = ay < by;
            // Texels per screen pixel: a region from 16 to 32 drawn 32 pixels wide steps by 0.5,
            // so column 10 samples texel 21. Flipped, it starts at 32 and steps back.
            const double scx = (sx1 - sx0) / (dx1 - dx0), scy = (sy1 - sy0) / (dy1 - dy0);
            pixman_transform_t t;
            pixman_transform_init_identity(&t);
            t.matrix[0][0] = pixman_double_to_fixed(flipX ? -scx : scx);
            t.matrix[0][2] = pixman_double_to_fixed(flipX ? sx1 : sx0);
            t.matrix[1][1] = pixman_double_to_fixed(flipY ? -scy : scy);
            t.matrix[1][2] = pixman_double_to_fixed(flipY ? sy1 : sy0);
            pixman_image_set_transform(src, &t);
        }
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dest, 0, 0, 0, 0, dx0, dy0, dx1 - dx0, dy1 - dy0);
        pixman_image_unref(mask);
        ++g_quads;
    }
    pixman_image_unref(src);
}

}  // namespace

int UIRenderer::lastQuadCount() { return g_quads; }

void UIRenderer::Render(const engine::Camera& camera, PixelTexture& target) {
    g_quads = 0;
    const int W = target.width(), H = target.height();
    const auto flags = camera.GetClearFlags();
    // With other flags the old pixels stay, so a camera can draw over an earlier one's picture.
    if (flags == engine::CameraClearFlags::SolidColor || flags == engine::CameraClearFlags::Skybox)
        target.Fill(camera.GetBackgroundColor());
    pixman_image_t* dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, target.data(), target.stride());
    const ScreenMap map{camera, W, H};
    for (UIPanel* p : UIPanel::list()) {
        if (!p->IsActiveAndEnabled() || !(camera.GetCullingMask() & (1 << p->GetGameObject()->GetLayer()))) continue;
        for (const UIBatch& b : p->drawCalls()) DrawBatch(b, dest, map, W, H);
    }
    pixman_image_unref(dest);
    target.Touch();
}

}  // namespace toolkit
