#include "toolkit/render/UIRenderer.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "toolkit/layout/UIPanel.h"

namespace toolkit {

using engine::Vector3;

namespace {

int g_quads = 0;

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
        const Vector3 vp = cam.WorldToViewportPoint(world);
        *x = vp.x * w;
        *y = (1.0 - vp.y) * h;
    }
};

// The clip rectangle on screen (pixels, unrounded) and its fade width.
struct ScreenClip {
    bool on = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double softX = 0, softY = 0;
    bool soft() const { return on && (softX > 0 || softY > 0); }
    // Alpha factor at a pixel centre: 1 deep inside, falling linearly to 0
    // over the softness towards the clip edge.
    double Factor(double px, double py) const {
        auto axis = [](double d, double soft) {
            return soft > 0 ? std::clamp(d / soft, 0.0, 1.0) : (d >= 0 ? 1.0 : 0.0);
        };
        const double fx = axis(std::min(px - x0, x1 - px), softX);
        const double fy = axis(std::min(py - y0, y1 - py), softY);
        return std::min(fx, fy);
    }
};

struct Quad {
    double x[4], y[4];  // screen corners: bottom-left, top-left, top-right, bottom-right
    engine::Vector2 uv[4];
    bool AxisAligned() const {
        constexpr double e = 1e-3;
        return std::fabs(x[0] - x[1]) < e && std::fabs(y[1] - y[2]) < e && std::fabs(x[2] - x[3]) < e &&
               std::fabs(y[3] - y[0]) < e;
    }
};

// Nearest, where pixman's own conversion truncates.
pixman_fixed_t Fixed(double v) { return static_cast<pixman_fixed_t>(std::lround(v * 65536.0)); }

// The source of one textured quad: the texels its UVs span, padded at their
// edges, mapped onto points relative to (ox, oy), the corner of the area
// composited; null when the quad is degenerate. Pixman holds the map in
// 16.16 fixed point, so a sample is off by up to a few thousandths of a
// texel across a wide quad: with whole-screen coordinates in the map that
// moved the first column's sample off the texture (a 200-pixel box at x 640
// began at 641), and at a sprite's edge it reached into the neighbouring
// sprite of the atlas. Local coordinates and the padded span keep every
// sample on the quad's own texels.
pixman_image_t* QuadSource(const Quad& q, const PixelTexture& tex, double ox, double oy) {
    const double e1x = q.x[3] - q.x[0], e1y = q.y[3] - q.y[0];  // along the bottom edge
    const double e2x = q.x[1] - q.x[0], e2y = q.y[1] - q.y[0];  // up the left edge
    const double det = e1x * e2y - e2x * e1y;
    if (std::fabs(det) < 1e-9) return nullptr;
    const int W = tex.width(), H = tex.height();
    // The span in texels, rows from the top as the data holds them.
    double uMin = q.uv[0].x, uMax = uMin, vMin = q.uv[0].y, vMax = vMin;
    for (int i = 1; i < 4; ++i) {
        uMin = std::min(uMin, static_cast<double>(q.uv[i].x)), uMax = std::max(uMax, static_cast<double>(q.uv[i].x));
        vMin = std::min(vMin, static_cast<double>(q.uv[i].y)), vMax = std::max(vMax, static_cast<double>(q.uv[i].y));
    }
    constexpr double e = 1e-6;  // a UV on a texel boundary is that boundary
    const int tx0 = std::clamp(static_cast<int>(std::floor(uMin * W + e)), 0, W - 1);
    const int tx1 = std::clamp(static_cast<int>(std::ceil(uMax * W - e)), tx0 + 1, W);
    const int ty0 = std::clamp(static_cast<int>(std::floor((1.0 - vMax) * H + e)), 0, H - 1);
    const int ty1 = std::clamp(static_cast<int>(std::ceil((1.0 - vMin) * H - e)), ty0 + 1, H);
    const int stride = tex.stride();
    uint32_t* origin = const_cast<uint32_t*>(tex.data()) + static_cast<size_t>(ty0) * (stride / 4) + tx0;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, tx1 - tx0, ty1 - ty0, origin, stride);
    if (!src) return nullptr;
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    const double qx = q.x[0] - ox, qy = q.y[0] - oy;
    // (a, b) of a point: its position along e1 and e2.
    const double ia[3] = {e2y / det, -e2x / det, (e2x * qy - e2y * qx) / det};
    const double ib[3] = {-e1y / det, e1x / det, (e1y * qx - e1x * qy) / det};
    const double u0 = q.uv[0].x, du1 = q.uv[3].x - u0, du2 = q.uv[1].x - u0;
    const double v0 = q.uv[0].y, dv1 = q.uv[3].y - v0, dv2 = q.uv[1].y - v0;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    for (int k = 0; k < 3; ++k) {
        const double u = du1 * ia[k] + du2 * ib[k] + (k == 2 ? u0 : 0);
        const double v = dv1 * ia[k] + dv2 * ib[k] + (k == 2 ? v0 : 0);
        t.matrix[0][k] = Fixed(k == 2 ? u * W - tx0 : u * W);
        t.matrix[1][k] = Fixed(k == 2 ? (1.0 - v) * H - ty0 : -v * H);
    }
    pixman_image_set_transform(src, &t);
    return src;
}

// Source times a per-channel mask (the tint, perhaps with coverage), then
// over the destination at (x, y), where the source's map starts, by the
// product's alpha alone: composited in one step
// with a component-alpha mask, the mask's colour channels would leave the
// destination showing through wherever the tint has no red, green or blue.
void CompositeTinted(pixman_image_t* src, pixman_image_t* mask, pixman_image_t* dest, int x, int y, int w, int h) {
    pixman_image_set_component_alpha(mask, 1);
    pixman_image_t* tinted = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, src, mask, tinted, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_composite32(PIXMAN_OP_OVER, tinted, nullptr, dest, 0, 0, 0, 0, x, y, w, h);
    pixman_image_unref(tinted);
}

// A quad whose corners are not an upright rectangle on screen, or that
// fades at a soft clip edge: coverage of its shape (antialiased) times the
// clip fade, tinted, as the mask of one composite.
void DrawMasked(const Quad& q, pixman_image_t* white, const PixelTexture* tex, engine::Color tint, pixman_image_t* dest,
                const ScreenClip& clip, int W, int H) {
    double minX = q.x[0], maxX = q.x[0], minY = q.y[0], maxY = q.y[0];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, q.x[i]), maxX = std::max(maxX, q.x[i]);
        minY = std::min(minY, q.y[i]), maxY = std::max(maxY, q.y[i]);
    }
    const int bx0 = std::clamp(static_cast<int>(std::floor(minX)), 0, W);
    const int by0 = std::clamp(static_cast<int>(std::floor(minY)), 0, H);
    const int bx1 = std::clamp(static_cast<int>(std::ceil(maxX)), 0, W);
    const int by1 = std::clamp(static_cast<int>(std::ceil(maxY)), 0, H);
    const int bw = bx1 - bx0, bh = by1 - by0;
    if (bw <= 0 || bh <= 0) return;
    pixman_image_t* src = tex ? QuadSource(q, *tex, bx0, by0) : pixman_image_ref(white);
    if (!src) return;
    pixman_image_t* cov = pixman_image_create_bits(PIXMAN_a8, bw, bh, nullptr, 0);
    pixman_triangle_t tris[2];
    auto fx = [](double v) { return pixman_double_to_fixed(v); };
    auto tri = [&](pixman_triangle_t& t, int a, int b, int c) {
        t.p1 = {fx(q.x[a] - bx0), fx(q.y[a] - by0)};
        t.p2 = {fx(q.x[b] - bx0), fx(q.y[b] - by0)};
        t.p3 = {fx(q.x[c] - bx0), fx(q.y[c] - by0)};
    };
    tri(tris[0], 0, 1, 2);
    tri(tris[1], 0, 2, 3);
    pixman_add_triangles(cov, 0, 0, 2, tris);
    if (clip.soft()) {
        uint8_t* row = reinterpret_cast<uint8_t*>(pixman_image_get_data(cov));
        const int stride = pixman_image_get_stride(cov);
        for (int y = 0; y < bh; ++y, row += stride)
            for (int x = 0; x < bw; ++x)
                if (row[x])
                    row[x] = static_cast<uint8_t>(std::lround(row[x] * clip.Factor(bx0 + x + 0.5, by0 + y + 0.5)));
    }
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8r8g8b8, bw, bh, nullptr, 0);
    const pixman_color_t c = ToPixman(tint);
    pixman_image_t* solid = pixman_image_create_solid_fill(&c);
    pixman_image_composite32(PIXMAN_OP_SRC, solid, cov, mask, 0, 0, 0, 0, 0, 0, bw, bh);
    CompositeTinted(src, mask, dest, bx0, by0, bw, bh);
    pixman_image_unref(src);
    pixman_image_unref(solid);
    pixman_image_unref(mask);
    pixman_image_unref(cov);
    ++g_quads;
}

void DrawBatch(const UIBatch& b, pixman_image_t* dest, const ScreenMap& map, int W, int H) {
    PixelTexture* tex = b.texture.get();
    if (tex && (tex->width() <= 0 || tex->height() <= 0)) return;
    const pixman_color_t opaque{65535, 65535, 65535, 65535};
    pixman_image_t* white = pixman_image_create_solid_fill(&opaque);  // the source of untextured quads
    ScreenClip clip;
    if (b.clipped) {
        double x0, y0, x1, y1;
        map(b.clipMin, &x0, &y1);
        map(b.clipMax, &x1, &y0);
        clip.on = true;
        clip.x0 = std::min(x0, x1), clip.x1 = std::max(x0, x1);
        clip.y0 = std::min(y0, y1), clip.y1 = std::max(y0, y1);
        // Softness is in the panel's units; the clip rectangle gives the scale.
        if (b.panel) {
            const engine::Vector4 r = b.panel->finalClipRegion();
            if (r.z > 0) clip.softX = b.clipSoftness.x * (clip.x1 - clip.x0) / r.z;
            if (r.w > 0) clip.softY = b.clipSoftness.y * (clip.y1 - clip.y0) / r.w;
        }
        pixman_region32_t region;
        const int cx0 = std::clamp(static_cast<int>(std::lround(clip.x0)), 0, W);
        const int cy0 = std::clamp(static_cast<int>(std::lround(clip.y0)), 0, H);
        const int cx1 = std::clamp(static_cast<int>(std::lround(clip.x1)), 0, W);
        const int cy1 = std::clamp(static_cast<int>(std::lround(clip.y1)), 0, H);
        pixman_region32_init_rect(&region, cx0, cy0, static_cast<unsigned>(cx1 - cx0),
                                  static_cast<unsigned>(cy1 - cy0));
        pixman_image_set_clip_region32(dest, &region);
        pixman_region32_fini(&region);
    } else {
        pixman_image_set_clip_region32(dest, nullptr);
    }
    const engine::Color tint = b.material ? b.material->color : engine::Color::white();
    const UIGeometry& g = b.geometry;
    for (size_t q = 0; q + 3 < g.verts.size(); q += 4) {
        Quad quad;
        for (int i = 0; i < 4; ++i) {
            map(g.verts[q + i], &quad.x[i], &quad.y[i]);
            quad.uv[i] = g.uvs.size() > q + i ? g.uvs[q + i] : engine::Vector2();
        }
        if (!quad.AxisAligned() || clip.soft()) {
            DrawMasked(quad, white, tex, g.cols[q] * tint, dest, clip, W, H);
            continue;
        }
        // Upright: snap the edges to whole pixels and map the texels onto them
        // (a quad drawn mirrored keeps its corners the other way round).
        for (int i = 0; i < 4; ++i) quad.x[i] = std::round(quad.x[i]), quad.y[i] = std::round(quad.y[i]);
        const int dx0 = static_cast<int>(std::min(quad.x[0], quad.x[2]));
        const int dx1 = static_cast<int>(std::max(quad.x[0], quad.x[2]));
        const int dy0 = static_cast<int>(std::min(quad.y[0], quad.y[2]));
        const int dy1 = static_cast<int>(std::max(quad.y[0], quad.y[2]));
        if (dx1 <= dx0 || dy1 <= dy0) continue;
        pixman_image_t* src = tex ? QuadSource(quad, *tex, dx0, dy0) : pixman_image_ref(white);
        if (!src) continue;
        const pixman_color_t c = ToPixman(g.cols[q] * tint);
        pixman_image_t* mask = pixman_image_create_solid_fill(&c);
        CompositeTinted(src, mask, dest, dx0, dy0, dx1 - dx0, dy1 - dy0);
        pixman_image_unref(mask);
        pixman_image_unref(src);
        ++g_quads;
    }
    pixman_image_unref(white);
}

}  // namespace

int UIRenderer::lastQuadCount() { return g_quads; }

void UIRenderer::Render(const engine::Camera& camera, PixelTexture& target) {
    g_quads = 0;
    const int W = target.width(), H = target.height();
    const auto flags = camera.GetClearFlags();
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
