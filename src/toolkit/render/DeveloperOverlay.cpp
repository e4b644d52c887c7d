/*
 * Draws the recorded debug shapes and immediate GUI calls into a pixel texture on the CPU and can
 * save the picture as a PNG. Render projects the shapes through the camera first and then paints
 * the GUI over them in call order. Pixels are written through BlendPixel, which does the bounds
 * check and the alpha blending. GUI coordinates run down from the top while texture rows run up
 * from the bottom, so rectangles and text baselines are flipped on the way in.
 */
#include "toolkit/render/DeveloperOverlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/DebugDraw.h"
#include "engine/ImmediateGui.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "toolkit/render/PngWriter.h"

namespace toolkit {

using engine::Color;
using engine::DebugDraw;
using engine::ImmediateGui;
using engine::Rect;
using engine::Vector3;

namespace {

struct Point {
    float x, y;
};

// A clip rectangle in texture pixels: [x0, x1) x [y0, y1), y from the bottom.
struct Clip {
    int x0, y0, x1, y1;
    bool Has(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Rounds outwards, so partly covered pixels count, and flips y: in a texture 100 high, GUI rows 10
// to 30 become y0 = 70 and y1 = 90. After clamping, a rectangle wholly outside has an end at or
// below its start, which the fill loops and Has treat as empty.
Clip FromGui(const Rect& r, const PixelTexture& t) {
    const int h = t.height();
    Clip c{static_cast<int>(std::floor(r.xMin())), h - static_cast<int>(std::ceil(r.yMax())),
           static_cast<int>(std::ceil(r.xMax())), h - static_cast<int>(std::floor(r.yMin()))};
    c.x0 = std::max(c.x0, 0), c.y0 = std::max(c.y0, 0);
    c.x1 = std::min(c.x1, t.width()), c.y1 = std::min(c.y1, h);
    return c;
}

void FillGuiRect(PixelTexture& t, const Rect& r, const Clip& clip, Color c) {
    const Clip box = FromGui(r, t);
    for (int y = std::max(box.y0, clip.y0); y < std::min(box.y1, clip.y1); ++y)
        for (int x = std::max(box.x0, clip.x0); x < std::min(box.x1, clip.x1); ++x)
            DeveloperOverlay::BlendPixel(t, x, y, c);
}

// The clip is tested per pixel instead of being intersected with the box, so an edge hidden by the
// clip stays hidden and is not redrawn along the clip's border. The far edges sit at x1 - 1 and y1
// - 1 because the ends are excluded.
void FrameGuiRect(PixelTexture& t, const Rect& r, const Clip& clip, Color c) {
    const Clip box = FromGui(r, t);
    for (int x = box.x0; x < box.x1; ++x) {
        if (clip.Has(x, box.y0)) DeveloperOverlay::BlendPixel(t, x, box.y0, c);
        if (clip.Has(x, box.y1 - 1)) DeveloperOverlay::BlendPixel(t, x, box.y1 - 1, c);
    }
    for (int y = box.y0; y < box.y1; ++y) {
        if (clip.Has(box.x0, y)) DeveloperOverlay::BlendPixel(t, box.x0, y, c);
        if (clip.Has(box.x1 - 1, y)) DeveloperOverlay::BlendPixel(t, box.x1 - 1, y, c);
    }
}

// Decodes one UTF-8 character at i and moves i past it, so loops over a string always advance; i
// must be inside the string. The lead byte gives the length, and a sequence cut off by the end
// yields U+FFFD and finishes the string.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + n > s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    // The lead byte keeps its low bits and each following byte adds six. E4 B8 AD gives 4, then
    // 0x138, then 0x4E2D.
    uint32_t cp = n == 1 ? b : b & (0x7Fu >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    i += n;
    return cp;
}

// A missing glyph adds no width, just as DrawText does not move the pen for one, so centred text
// stays centred.
float MeasureText(FontFace& font, const std::string& text, int size) {
    float w = 0;
    for (size_t i = 0; i < text.size();) {
        const FontFace::Glyph* g = font.GetGlyph(NextCodePoint(text, i), size);
        if (g) w += g->advance;
    }
    return w;
}

// One line of text with its top-left at (x, y) in GUI pixels.
void DrawText(PixelTexture& t, FontFace& font, const std::string& text, float x, float y, int size, Color color,
              const Clip& clip) {
    const FontFace::Metrics m = font.GetMetrics(size);
    // The top of the line plus the ascender is the baseline, flipped to texture rows: height 720,
    // y 10 and ascender 15 give row 695.
    const int baseline = t.height() - static_cast<int>(std::lround(y + m.ascender));
    float pen = x;
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = NextCodePoint(text, i);
        if (cp == '\n') break;
        const FontFace::Glyph* g = font.GetGlyph(cp, size);
        if (!g) continue;
        // The page comes from the glyph's own face, which may be a fallback and not the font
        // passed in. A glyph without a page still advances the pen.
        const PixelTexture* page = g->face ? g->face->page() : nullptr;
        if (page) {
            const int u0 = static_cast<int>(std::lround(g->uv0.x * float(page->width())));
            const int v0 = static_cast<int>(std::lround(g->uv0.y * float(page->height())));
            // Each glyph is rounded to a pixel separately while pen stays fractional, so rounding
            // errors do not add up along the line.
            const int left = static_cast<int>(std::lround(pen));
            for (int gy = g->y0; gy < g->y1; ++gy) {
                for (int gx = g->x0; gx < g->x1; ++gx) {
                    const int tx = left + gx, ty = baseline + gy;
                    if (!clip.Has(tx, ty)) continue;
                    // The page's alpha is the glyph's coverage; it scales the text colour's own
                    // alpha.
                    const float cover = page->GetPixel(u0 + gx - g->x0, v0 + gy - g->y0).a;
                    if (cover <= 0) continue;
                    DeveloperOverlay::BlendPixel(t, tx, ty, {color.r, color.g, color.b, color.a * cover});
                }
            }
        }
        pen += g->advance;
    }
}

// The eight corners of a box, in the order the edge table below uses.
std::array<Vector3, 8> Corners(const Vector3& c, const Vector3& s) {
    // Bits 0, 1 and 2 of the index choose the positive side in x, y and z, so corner 5 is +x, -y,
    // +z. c is the centre and s the full size.
    std::array<Vector3, 8> out;
    for (int i = 0; i < 8; ++i)
        out[size_t(i)] = {c.x + ((i & 1) ? 0.5f : -0.5f) * s.x, c.y + ((i & 2) ? 0.5f : -0.5f) * s.y,
                          c.z + ((i & 4) ? 0.5f : -0.5f) * s.z};
    return out;
}

// Two corners share an edge when their indices differ in one bit: the first four pairs run along
// x, the next four along y, the last four along z.
constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

bool Project(const engine::Camera& cam, const Vector3& w, Point& out) {
    const Vector3 s = cam.WorldToScreenPoint(w);
    // Points at or behind the camera are refused. The test is written as a negation so that a NaN
    // depth fails too.
    if (!(s.z > 0) || !std::isfinite(s.x) || !std::isfinite(s.y)) return false;
    out = {s.x, s.y};
    return true;
}

// Positive when the path from o through a to b turns left, zero when the three are in line.
float Cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Fills the convex hull of the points (a solid box's outline on screen).
void FillHull(PixelTexture& t, std::vector<Point> p, Color c) {
    // Both hull passes rely on this order, by x and then by y.
    std::sort(p.begin(), p.end(),
              [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Point> h(2 * p.size());
    size_t k = 0;
    // Builds the lower chain from left to right, dropping earlier points that would make a right
    // turn or lie on a straight edge.
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // Builds the upper chain on the way back. It starts at the second to last point, as the last
    // is already in, and lower keeps the finished lower chain from being popped.
    for (size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // The closing point repeats the first one, so it is cut off.
    h.resize(k > 1 ? k - 1 : k);
    // Fewer than three points enclose no area, as when the corners all fall on one line.
    if (h.size() < 3) return;
    float ymin = h[0].y, ymax = h[0].y;
    for (const Point& q : h) ymin = std::min(ymin, q.y), ymax = std::max(ymax, q.y);
    // A row is filled when its centre lies inside: a lowest point at 2.3 starts at row 2, whose
    // centre is 2.5.
    const int y0 = std::max(0, static_cast<int>(std::ceil(ymin - 0.5f)));
    const int y1 = std::min(t.height() - 1, static_cast<int>(std::floor(ymax - 0.5f)));
    for (int y = y0; y <= y1; ++y) {
        const float sy = float(y) + 0.5f;
        float xl = 1e30f, xr = -1e30f;
        for (size_t i = 0; i < h.size(); ++i) {
            const Point& a = h[i];
            const Point& b = h[(i + 1) % h.size()];
            // Including one end of an edge and not the other counts a shared vertex once, and it
            // leaves out horizontal edges, so the division below never has a zero divisor.
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
                const float x = a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x);
                xl = std::min(xl, x), xr = std::max(xr, x);
            }
        }
        const int xa = std::max(0, static_cast<int>(std::ceil(xl - 0.5f)));
        const int xb = std::min(t.width() - 1, static_cast<int>(std::floor(xr - 0.5f)));
        for (int x = xa; x <= xb; ++x) DeveloperOverlay::BlendPixel(t, x, y, c);
    }
}

// For a line, a and b are its ends; for boxes they are centre and size. A shape is not cut at the
// camera plane: if one of its points cannot be projected, the whole shape is skipped.
void DrawShapes(const engine::Camera& cam, PixelTexture& t) {
    for (const DebugDraw::Shape& s : DebugDraw::Shapes()) {
        if (s.kind == DebugDraw::Kind::Line) {
            Point a, b;
            if (Project(cam, s.a, a) && Project(cam, s.b, b))
                DeveloperOverlay::DrawLine(t, a.x, a.y, b.x, b.y, s.color);
            continue;
        }
        const std::array<Vector3, 8> corners = Corners(s.a, s.b);
        std::vector<Point> p(8);
        bool visible = true;
        for (size_t i = 0; i < 8 && visible; ++i) visible = Project(cam, corners[i], p[i]);
        if (!visible) continue;
        if (s.kind == DebugDraw::Kind::Cube) {
            FillHull(t, p, s.color);
            continue;
        }
        for (const auto& e : kEdges)
            DeveloperOverlay::DrawLine(t, p[size_t(e[0])].x, p[size_t(e[0])].y, p[size_t(e[1])].x, p[size_t(e[1])].y,
                                       s.color);
    }
}

// Without a font the boxes and buttons are still painted, just without text.
void DrawGui(PixelTexture& t, FontFace* font) {
    const Color boxFill{0, 0, 0, 0.5f}, boxEdge{0.6f, 0.6f, 0.6f, 0.8f};
    const Color buttonFill{0.25f, 0.25f, 0.25f, 0.9f}, buttonEdge{0.8f, 0.8f, 0.8f, 1};
    for (const ImmediateGui::Call& c : ImmediateGui::Calls()) {
        const Clip clip = FromGui(c.clip, t);
        // Layout groups get a background only when their text is "Box". That word is not drawn,
        // since the text branches below cover labels, buttons and boxes alone.
        const bool boxed = (c.op == ImmediateGui::Op::BeginHorizontal || c.op == ImmediateGui::Op::BeginVertical ||
                            c.op == ImmediateGui::Op::BeginScrollView) &&
                           c.text == "Box";
        if (c.op == ImmediateGui::Op::Box || boxed) {
            FillGuiRect(t, c.rect, clip, boxFill);
            FrameGuiRect(t, c.rect, clip, boxEdge);
        }
        if (c.op == ImmediateGui::Op::Button) {
            FillGuiRect(t, c.rect, clip, buttonFill);
            FrameGuiRect(t, c.rect, clip, buttonEdge);
        }
        if (!font || c.text.empty()) continue;
        // Text must stay inside both the call's clip and its own rectangle.
        const Clip inside = {std::max(clip.x0, FromGui(c.rect, t).x0), std::max(clip.y0, FromGui(c.rect, t).y0),
                             std::min(clip.x1, FromGui(c.rect, t).x1), std::min(clip.y1, FromGui(c.rect, t).y1)};
        const int size = c.fontSize > 0 ? c.fontSize : ImmediateGui::kDefaultFontSize;
        if (c.op == ImmediateGui::Op::Label) {
            DrawText(t, *font, c.text, c.rect.x, c.rect.y, size, c.color, inside);
        } else if (c.op == ImmediateGui::Op::Button || c.op == ImmediateGui::Op::Box) {
            // Centred, as buttons and box titles are.
            const float w = MeasureText(*font, c.text, size);
            const FontFace::Metrics m = font->GetMetrics(size);
            // The text is centred across; a box title stays at the top while a button's is centred
            // in height too. For height 30, ascender 15 and descender -4, the offset is (30 - 19)
            // / 2 = 5.5.
            const float x = c.rect.x + (c.rect.width - w) / 2;
            const float y =
                c.op == ImmediateGui::Op::Box ? c.rect.y : c.rect.y + (c.rect.height - (m.ascender - m.descender)) / 2;
            DrawText(t, *font, c.text, x, y, size, c.color, inside);
        }
    }
}

}  // namespace

// Lays c over the existing pixel. Colours are not premultiplied, so the weighted sum is divided by
// the resulting alpha: white at 0.5 over opaque black gives grey 0.5 with alpha 1. Pixels off the
// texture are ignored, so callers may pass any coordinates.
void DeveloperOverlay::BlendPixel(PixelTexture& t, int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= t.width() || y >= t.height() || c.a <= 0) return;
    const float a = std::min(1.0f, c.a);
    const Color d = t.GetPixel(x, y);
    const float out = a + d.a * (1 - a);
    if (out <= 0) return;
    auto mix = [&](float s, float dc) { return (s * a + dc * d.a * (1 - a)) / out; };
    t.SetPixel(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), out});
}

void DeveloperOverlay::DrawLine(PixelTexture& t, float x0, float y0, float x1, float y1, Color c) {
    // Clipped to a margin around the picture first, so a far-off point costs nothing.
    const float w = float(t.width()), h = float(t.height());
    // Rejects a line only when both ends lie beyond the same side; one that passes a corner
    // outside gets through, and BlendPixel drops its pixels.
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= w && x1 >= w) || (y0 >= h && y1 >= h)) return;
    const float dx = x1 - x0, dy = y1 - y0;
    // One step per pixel along the longer axis, capped at 4 * (w + h), which is 8000 for a 1280 by
    // 720 picture, so that distant ends cannot make the loop run on.
    const int steps = static_cast<int>(std::ceil(std::min(std::max(std::fabs(dx), std::fabs(dy)), 4.0f * (w + h))));
    // Both ends coincide, so there is a single pixel and no step count to divide by.
    if (steps <= 0) {
        BlendPixel(t, static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), c);
        return;
    }
    int lastX = INT32_MIN, lastY = INT32_MIN;
    for (int i = 0; i <= steps; ++i) {
        const float f = float(i) / float(steps);
        const int x = static_cast<int>(std::floor(x0 + dx * f)), y = static_cast<int>(std::floor(y0 + dy * f));
        // Neighbouring steps can land on the same pixel, and blending a translucent colour there
        // twice would darken or brighten it.
        if (x == lastX && y == lastY) continue;
        lastX = x, lastY = y;
        BlendPixel(t, x, y, c);
    }
}

void DeveloperOverlay::Render(const engine::Camera* camera, PixelTexture& target, FontFace* font) {
    if (camera) DrawShapes(*camera, target);
    DrawGui(target, font);
    // Comes after the last pixel write, so it covers everything drawn above.
    target.Touch();
}

// Prefers the first font with the second as its fallback for missing glyphs, takes whichever one
// exists otherwise, and returns null when neither loads. The error_code form of exists reports
// failures without throwing.
engine::Ref<FontFace> DeveloperOverlay::DefaultFont() {
    static const char* kLatin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static const char* kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    std::error_code ec;
    engine::Ref<FontFace> latin = std::filesystem::exists(kLatin, ec) ? FontFace::Load(kLatin) : nullptr;
    engine::Ref<FontFace> cjk = std::filesystem::exists(kCjk, ec) ? FontFace::Load(kCjk) : nullptr;
    if (latin) latin->fallback = cjk;
    return latin ? latin : cjk;
}

bool DeveloperOverlay::Capture(const std::string& path) {
    const int w = engine::Screen::GetWidth(), h = engine::Screen::GetHeight();
    engine::Ref<PixelTexture> t = PixelTexture::Create("developer overlay", w, h);
    t->Fill(Color::black());
    engine::Ref<FontFace> font = DefaultFont();
    // Without a main camera Render gets null and draws the GUI alone.
    engine::Ref<engine::Camera> cam = engine::Camera::GetMain();
    Render(cam.get(), *t, font.get());
    const std::string bytes = PngWriter::Encode(*t);
    // This text is what gets logged when the encoder returns no bytes, because the write is then
    // never tried.
    std::string error = "nothing to draw";
    if (!bytes.empty() && engine::AtomicFile::Write(path, std::string_view(bytes), &error, true)) return true;
    engine::Log::Error("DeveloperOverlay: cannot write " + path + ": " + error);
    return false;
}

}  // namespace toolkit
