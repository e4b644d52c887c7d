// The UI toolkit's hot paths, each beside a bare yardstick:
// - a press on 500 widgets under 20 panels (hit test and delivery of press,
//   release and click), with nothing moved since the last press and right
//   after a widget moved, beside a bare scan of 500 rectangles;
// - refilling and batching a view of 300 sprites and 50 labels of 40
//   characters, and a frame in which nothing changed, beside copying the
//   same vertex bytes;
// - wrapping and printing texts of 100 characters beside a layout written
//   here over glyphs read from FreeType once (wrap at spaces, kerning, one
//   quad per glyph), and beside summing their advances with FreeType directly;
// - dragging a scroll view of 1,000 rows for 600 frames (time per frame and
//   heap allocations per frame once it moves, counted through a replaced
//   operator new) beside moving and clip-testing 1,000 bare rectangles.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/layout/UIDragScrollView.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/text/FontFace.h"
#include "toolkit/text/TextPrinter.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UISprite.h"

#include "AllocCounter.h"
#include "toolkit/input/UIMessage.h"

using namespace toolkit;
using engine::Ref;

namespace {

// Builds UI scenes and texts from fixed random seeds, so every run measures the same layout, and
// times one operation on them per benchmark. PressScreen and View reset the engine, create the
// widgets and run one frame before the timed loop starts. The engine and the static settings of
// TextPrinter are shared by the whole process, so benchmarks that use them set them up afresh and
// clear them at the end. The two text layouts take the same texts, font size and width, which lets
// their times be compared directly.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Accepts each message whatever its name and counts it. The count is reported as "delivered", so a
// press that lands on some other widget shows up as a number that is too low.
struct Receiver : engine::Component {
    int count = 0;
    bool ReceiveMessage(std::string_view, const engine::MessageArg&) override {
        ++count;
        return true;
    }
};

// Words are added until the text has at least n characters, then it is cut to exactly n, so the
// last word may be broken off or be followed by a space. The result is plain ASCII, which the
// 128-entry tables of CachedGlyphs rely on.
std::string Text(std::mt19937& rng, int n) {
    static const char* words[] = {"alpha", "beta", "gamma", "delta", "echo", "fox", "golf", "hotel"};
    std::string s;
    while (static_cast<int>(s.size()) < n) s += std::string(words[rng() % 8]) + " ";
    s.resize(static_cast<size_t>(n));
    return s;
}

Ref<UIAtlas> MakeAtlas() {
    auto go = engine::GameObject::Create("atlas");
    auto a = go->AddComponent<UIAtlas>();
    a->SetSpriteMaterial(UIMaterial::Create("atlas", PixelTexture::Create("atlas", 64, 64)));
    UISpriteData s;
    s.name = "box";
    s.width = s.height = 16;
    // Borders of 4 on a 16 x 16 sprite leave a middle of 8 x 8 for the sliced sprites of View.
    s.borderLeft = s.borderRight = s.borderTop = s.borderBottom = 4;
    a->spriteList.push_back(s);
    return a;
}

// 500 widgets with hit boxes under 20 panels; the receiver of the last one.
Ref<Receiver> PressScreen(Ref<engine::GameObject>& root, std::vector<Ref<UIWidget>>* all = nullptr) {
    engine::Engine::Reset();
    root = UIKit::CreateUI(5);
    std::mt19937 rng(1);
    Ref<Receiver> target;
    for (int p = 0; p < 20; ++p) {
        auto pg = UIKit::AddChild(root.get());
        // Panel depth rises with p and widget depth with i, so the last widget made has the
        // highest of both (19 and 24). That makes it the one to be hit where the 40-unit boxes
        // overlap.
        pg->AddComponent<UIPanel>()->SetDepth(p);
        for (int i = 0; i < 25; ++i) {
            auto w = UIKit::AddWidget<UIWidget>(pg.get(), i);
            // The calls inside the braces run left to right, so x always takes the first random
            // number and y the second, whichever compiler is used. x spans -600 to 599 and y -350
            // to 349.
            w->GetTransform()->SetLocalPosition({float(rng() % 1200) - 600, float(rng() % 700) - 350, 0});
            w->SetDimensions(40, 40);
            w->GetGameObject()->AddComponent<UIHitBox>();
            // Overwritten on each pass, so the receiver returned is that of the last widget in the
            // last panel.
            target = w->GetGameObject()->AddComponent<Receiver>();
            if (all) all->push_back(w);
        }
    }
    // Gives the new components a frame to start before the caller asks for screen positions or
    // casts into the scene.
    engine::Engine::Instance().Frame(1 / 30.0f);
    return target;
}

// Converts the target's world position with the first camera in the UI camera list. The list must
// not be empty, so this is called after PressScreen has built the UI.
engine::Vector2 ScreenOf(const Ref<Receiver>& target) {
    const engine::Vector3 p = target->GetTransform()->GetPosition();
    engine::Camera* cam = UICamera::list().front()->cachedCamera();
    const engine::Vector3 s = cam->WorldToScreenPoint(p);
    return {s.x, s.y};
}

// One hit test serves all three messages, as the pointer does not move between them. The flag
// tells press (true) from release (false), and each call adds three to the count of a receiver
// that is hit.
void Press(engine::Vector2 at) {
    engine::GameObject* hit = UICamera::Raycast(at);
    UICamera::Notify(hit, UIMessage::Press, true);
    UICamera::Notify(hit, UIMessage::Press, false);
    UICamera::Notify(hit, UIMessage::Click);
    benchmark::DoNotOptimize(hit);
}

// Presses while nothing moves: the world placements come from the cache.
void BM_PressHitTestAndDelivery(benchmark::State& state) {
    Ref<engine::GameObject> root;
    Ref<Receiver> target = PressScreen(root);
    // Worked out before the loop, so the conversion to screen coordinates is not part of the
    // measured time.
    const engine::Vector2 at = ScreenOf(target);
    for (auto _ : state) Press(at);
    state.counters["delivered"] = target->count;
    engine::Engine::Reset();
}
BENCHMARK(BM_PressHitTestAndDelivery)->Unit(benchmark::kMicrosecond);

// The first press after something moved (a tween running, say): every
// placement is computed again, each from its parent's.
void BM_PressAfterAWidgetMoved(benchmark::State& state) {
    Ref<engine::GameObject> root;
    std::vector<Ref<UIWidget>> widgets;
    Ref<Receiver> target = PressScreen(root, &widgets);
    const engine::Vector2 at = ScreenOf(target);
    // The widget moved is the first of the lowest panel, not the target, so the screen point taken
    // above stays right throughout.
    engine::Transform* moving = widgets.front()->GetTransform();
    float x = 0;
    for (auto _ : state) {
        moving->SetLocalPosition({x, 0, 0});
        // x climbs from 0 to 101 and then drops back to 0, so each pass sets a position different
        // from the last and there is a real move to follow up.
        x = x > 100 ? 0 : x + 1;
        Press(at);
    }
    state.counters["delivered"] = target->count;
    engine::Engine::Reset();
}
BENCHMARK(BM_PressAfterAWidgetMoved)->Unit(benchmark::kMicrosecond);

void BM_BareRectangleScan(benchmark::State& state) {
    std::mt19937 rng(1);
    struct R {
        float x0, y0, x1, y1;
        int depth;
    };
    std::vector<R> rects(500);
    for (auto& r : rects) {
        r.x0 = float(rng() % 1200), r.y0 = float(rng() % 700), r.x1 = r.x0 + 40, r.y1 = r.y0 + 40;
        r.depth = int(rng() % 1000);
    }
    // A point one unit inside the last rectangle, so at least one rectangle contains it and the
    // scan always finds a depth.
    const float px = rects[499].x0 + 1, py = rects[499].y0 + 1;
    for (auto _ : state) {
        int best = -1;
        for (const R& r : rects)
            if (px >= r.x0 && px <= r.x1 && py >= r.y0 && py <= r.y1 && r.depth > best) best = r.depth;
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_BareRectangleScan)->Unit(benchmark::kMicrosecond);

// A panel of sprites and labels that has been through one frame. The destructor body resets the
// engine first; the references held here are released only afterwards, when the members are
// destroyed.
struct View {
    Ref<engine::GameObject> root;
    Ref<UIPanel> panel;
    std::vector<Ref<UIWidget>> widgets;
    Ref<FontFace> font;
    Ref<UIAtlas> atlas;
    View() {
        engine::Engine::Reset();
        root = UIKit::CreateUI(5);
        auto pg = UIKit::AddChild(root.get());
        panel = pg->AddComponent<UIPanel>();
        atlas = MakeAtlas();
        font = FontFace::Load(kFont);
        std::mt19937 rng(2);
        for (int i = 0; i < 300; ++i) {
            // Sprites take depths 0 to 9 and labels all take 20, so the two kinds do not
            // interleave in depth order.
            auto s = UIKit::AddWidget<UISprite>(pg.get(), i % 10);
            s->SetAtlas(atlas);
            s->SetSpriteName("box");
            s->SetType(UIBasicSprite::Type::Sliced);
            s->GetTransform()->SetLocalPosition({float(rng() % 1200) - 600, float(rng() % 700) - 350, 0});
            widgets.push_back(s);
        }
        for (int i = 0; i < 50; ++i) {
            auto l = UIKit::AddWidget<UILabel>(pg.get(), 20);
            l->SetTrueTypeFont(font);
            l->SetFontSize(18);
            l->SetDimensions(300, 60);
            l->SetText(Text(rng, 40));
            widgets.push_back(l);
        }
        engine::Engine::Instance().Frame(1 / 30.0f);
    }
    ~View() { engine::Engine::Reset(); }
};

void BM_ViewRebuildAllChanged(benchmark::State& state) {
    View v;
    size_t verts = 0;
    for (auto _ : state) {
        // Marking comes before Refresh and inside the timed loop, so the cost of flagging 350
        // widgets is counted along with the rebuild.
        for (auto& w : v.widgets) w->MarkAsChanged();
        v.panel->Refresh();
        // Started again on each pass, so the counter reports the vertices of one rebuild and not a
        // running total.
        verts = 0;
        for (const UIBatch& b : v.panel->drawCalls()) verts += b.geometry.verts.size();
    }
    state.counters["drawCalls"] = static_cast<double>(v.panel->drawCalls().size());
    state.counters["vertices"] = static_cast<double>(verts);
}
BENCHMARK(BM_ViewRebuildAllChanged)->Unit(benchmark::kMicrosecond);

void BM_ViewFrameNothingChanged(benchmark::State& state) {
    View v;
    // Taken after the first frame has run, so the difference covers only the refreshes in the
    // loop. Anything above 0 would mean that an unchanged panel was rebuilt.
    const int before = v.panel->rebuildCount();
    for (auto _ : state) benchmark::DoNotOptimize(v.panel->Refresh());
    state.counters["rebuilds"] = v.panel->rebuildCount() - before;
}
BENCHMARK(BM_ViewFrameNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_CopyVertexBytes(benchmark::State& state) {
    View v;
    v.panel->Refresh();
    // Sized from the draw calls after the refresh and kept across iterations, so the list of
    // copies itself is allocated once, outside the timing.
    std::vector<UIGeometry> copies(v.panel->drawCalls().size());
    for (auto _ : state) {
        for (size_t i = 0; i < copies.size(); ++i) copies[i] = v.panel->drawCalls()[i].geometry;
        benchmark::DoNotOptimize(copies.data());
    }
}
BENCHMARK(BM_CopyVertexBytes)->Unit(benchmark::kMicrosecond);

std::vector<std::string> Texts() {
    std::mt19937 rng(3);
    // A thousand different texts are cycled through, so the result does not hang on how one text
    // happens to break into lines.
    std::vector<std::string> t(1000);
    for (auto& s : t) s = Text(rng, 100);
    return t;
}

void BM_LabelWrapAndPrint(benchmark::State& state) {
    engine::Engine::Reset();
    Ref<FontFace> font = FontFace::Load(kFont);
    const auto texts = Texts();
    // WrapText and Print take no font or size as arguments, so these static settings have to be in
    // place before the loop. The width of 240 decides where lines break; the height is ample for
    // texts of this length.
    TextPrinter::dynamicFont = font.get();
    TextPrinter::bitmapFont = nullptr;
    TextPrinter::fontSize = 18;
    TextPrinter::rectWidth = 240;
    TextPrinter::rectHeight = 1000;
    UIGeometry g;
    std::string wrapped;
    size_t i = 0;
    for (auto _ : state) {
        TextPrinter::WrapText(texts[i++ % texts.size()], &wrapped);
        // Emptied on each pass; otherwise the quads of every text printed so far would pile up in
        // g.
        g.Clear();
        TextPrinter::Print(wrapped, g);
        benchmark::DoNotOptimize(g.verts.data());
    }
    // The static holds a bare pointer to the font, so it is cleared before the local reference
    // goes out of scope.
    TextPrinter::dynamicFont = nullptr;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LabelWrapAndPrint)->Unit(benchmark::kMicrosecond);

// The yardstick for the printer: ASCII glyph boxes, advances and kerning
// read from the font once, then each text wrapped greedily at spaces within
// the width and laid out as one quad per glyph with its kerning.
struct CachedGlyphs {
    // Glyph box in pixels relative to the pen on the baseline, with y upwards: a glyph with
    // bitmap_top 13 and 17 rows gets y1 = 13 and y0 = -4, reaching 4 below the baseline.
    struct G {
        float advance = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    G glyphs[128];
    // Indexed by the left character, then the right one. Entries below 32 stay zero here and in
    // glyphs, so control characters take no width and draw nothing.
    float kern[128][128] = {};
    float ascender = 0, lineHeight = 0;
    // All FreeType work happens here. Plain numbers are copied out and the face and library are
    // closed again, so Layout makes no FreeType call.
    CachedGlyphs(const char* path, int size) {
        FT_Library lib;
        FT_Init_FreeType(&lib);
        FT_Face face;
        FT_New_Face(lib, path, 0, &face);
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        // FreeType gives these metrics in 1/64 pixel, so 1152 stands for 18 pixels. Advances and
        // kerning below are divided by 64 for the same reason.
        ascender = std::round(face->size->metrics.ascender / 64.0f);
        lineHeight = face->size->metrics.height / 64.0f;
        for (int c = 32; c < 128; ++c) {
            // The glyph is rendered, not just loaded, because the box is taken from the size and
            // offsets of its bitmap.
            FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER);
            const FT_GlyphSlot g = face->glyph;
            glyphs[c] = {g->advance.x / 64.0f, g->bitmap_left, g->bitmap_top - static_cast<int>(g->bitmap.rows),
                         g->bitmap_left + static_cast<int>(g->bitmap.width), g->bitmap_top};
        }
        for (int a = 32; a < 128; ++a)
            for (int b = 32; b < 128; ++b) {
                FT_Vector k{};
                FT_Get_Kerning(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(a)),
                               FT_Get_Char_Index(face, static_cast<FT_ULong>(b)), FT_KERNING_DEFAULT, &k);
                kern[a][b] = k.x / 64.0f;
            }
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    // Width of t[from, to) laid after t[from - 1] on the same line (with
    // its kerning) when from > line.
    float Extend(const std::string& t, size_t line, size_t from, size_t to) const {
        float w = 0;
        for (size_t i = from; i < to; ++i) {
            // The cast avoids a negative index from a signed char, and the mask keeps the index
            // inside the 128 entries.
            const int c = static_cast<unsigned char>(t[i]) & 127;
            // The first character of a line gets no kerning, since its left neighbour is on the
            // line before. The test also stops t[-1] from being read at the start of the text.
            w += glyphs[c].advance + (i > line ? kern[static_cast<unsigned char>(t[i - 1]) & 127][c] : 0);
        }
        return w;
    }
    // Example: "ab cd ef" in a width that holds "ab cd" but no more. The first two words are
    // taken, end is 5 and next is 6; "ef" is too wide and stops the search. Characters 0 to 4 are
    // drawn, line becomes 6, and the space at 5 is dropped.
    void Layout(const std::string& t, float width, UIGeometry& g) const {
        float y = 0;
        size_t line = 0;
        while (line < t.size()) {
            // The longest run of whole words that fits (at least one word).
            size_t end = line, next = line;
            float w = 0;
            while (next < t.size()) {
                size_t word = t.find(' ', next);
                if (word == std::string::npos) word = t.size();
                // Measured from end, not next, so the space before the word is included. Only the
                // added part is measured, so the accepted words are not gone over again.
                const float wider = w + Extend(t, line, end, word);
                // The first word of a line is accepted whatever its width. Without that, a word
                // wider than the line would draw nothing and the layout would advance by one
                // character per line.
                if (end > line && wider > width) break;
                w = wider;
                end = word;
                next = word + 1;
            }
            float x = 0;
            for (size_t i = line; i < end; ++i) {
                const int c = static_cast<unsigned char>(t[i]) & 127;
                if (i > line) x += kern[static_cast<unsigned char>(t[i - 1]) & 127][c];
                const G& q = glyphs[c];
                // A space has no bitmap and so an empty box: it moves the pen but adds no quad.
                if (q.x1 > q.x0)
                    g.AddQuad(x + q.x0, y + q.y0 - ascender, x + q.x1, y + q.y1 - ascender, 0, 0, 1, 1,
                              engine::Color::white());
                x += q.advance;
            }
            // y points up, so lines go downwards in negative steps. Taking off the ascender when
            // drawing puts the top of the first line at about 0.
            y -= lineHeight;
            line = next > end ? next : end + 1;
        }
    }
};

void BM_CachedGlyphLayout(benchmark::State& state) {
    const CachedGlyphs glyphs(kFont, 18);
    const auto texts = Texts();
    UIGeometry g;
    size_t i = 0;
    for (auto _ : state) {
        g.Clear();
        glyphs.Layout(texts[i++ % texts.size()], 240, g);
        benchmark::DoNotOptimize(g.verts.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CachedGlyphLayout)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeAdvanceSum(benchmark::State& state) {
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    FT_New_Face(lib, kFont, 0, &face);
    FT_Set_Pixel_Sizes(face, 0, 18);
    const auto texts = Texts();
    size_t i = 0;
    for (auto _ : state) {
        long sum = 0;
        for (char c : texts[i++ % texts.size()]) {
            // Each character is loaded from the face again, with no cache in this loop, and
            // without rendering. The sum stays in 1/64 pixel and leaves out kerning and wrapping.
            FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_DEFAULT);
            sum += face->glyph->advance.x;
        }
        benchmark::DoNotOptimize(sum);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FreeTypeAdvanceSum)->Unit(benchmark::kMicrosecond);

}  // namespace

// A 300x400 window over 1,000 rows of 300x20; the mouse presses the first
// row and moves up 3 pixels a frame for 600 frames, then lets go.
void BM_ScrollViewDrag1000(benchmark::State& state) {
    engine::Engine::Reset();
    auto root = UIKit::CreateUI(5);
    auto pg = UIKit::AddChild(root.get());
    auto panel = pg->AddComponent<UIPanel>();
    panel->SetClipping(UIPanel::Clipping::SoftClip);
    panel->SetBaseClipRegion({0, 0, 300, 400});
    auto view = pg->AddComponent<UIScrollView>();
    view->movement = UIScrollView::Movement::Vertical;
    for (int i = 0; i < 1000; ++i) {
        auto w = UIKit::AddWidget<UIWidget>(pg.get(), 1);
        w->SetDimensions(300, 20);
        // Row 0 is centred at 190 and spans 180 to 200, flush with the top of a 400-high window
        // centred on 0. Twenty rows fit in the window; the last one is centred at -19790.
        w->GetTransform()->SetLocalPosition({0, 190.0f - 20 * i, 0});
        w->GetGameObject()->AddComponent<UIHitBox>();
        // Each row has its own hit box and drag component, so whichever row is pressed can drag
        // the view.
        w->GetGameObject()->AddComponent<UIDragScrollView>();
    }
    engine::Engine& e = engine::Engine::Instance();
    const float dt = 1 / 60.0f;
    e.Frame(dt);
    double frameNs = 0;
    uint64_t movingAllocs = 0, movingFrames = 0;
    for (auto _ : state) {
        // Puts the view back so that each iteration drags the same stretch. A drag covers 600 x 3
        // = 1,800 of the 20,000 units of rows, so it stays far from the end.
        view->ResetPosition();
        // The pointer is placed 190 above (640, 360), on the first row, and gets a frame of its
        // own there before the button goes down.
        engine::Input::InjectMousePosition({640, 360 + 190, 0});
        e.Frame(dt);
        engine::Input::InjectMouseButton(0, true);
        e.Frame(dt);
        for (int f = 1; f <= 600; ++f) {
            engine::Input::InjectMousePosition({640, 360 + 190 + 3.0f * f, 0});
            const uint64_t a0 = g_allocs.load(std::memory_order_relaxed);
            // The clock runs around Frame alone, which keeps the injected input, the reset and the
            // press and release out of us_per_frame. The benchmark's own time per iteration
            // includes them.
            const auto t0 = std::chrono::steady_clock::now();
            e.Frame(dt);
            frameNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
            // The first ten frames, while the drag gets going, are left out of the allocation
            // count but not out of the time. That leaves 590 counted frames per iteration.
            if (f > 10) {
                movingAllocs += g_allocs.load(std::memory_order_relaxed) - a0;
                ++movingFrames;
            }
        }
        // Ends the drag, so that the next iteration starts with the button up and a fresh press.
        engine::Input::InjectMouseButton(0, false);
        e.Frame(dt);
    }
    state.counters["us_per_frame"] = frameNs / 1000.0 / (600.0 * static_cast<double>(state.iterations()));
    state.counters["allocs_per_moving_frame"] =
        movingFrames ? static_cast<double>(movingAllocs) / static_cast<double>(movingFrames) : 0;
    // Shows that the view really followed the pointer. It has to be read before the reset below.
    state.counters["moved_y"] = pg->GetTransform()->GetLocalPosition().y;
    engine::Engine::Reset();
}
BENCHMARK(BM_ScrollViewDrag1000)->Unit(benchmark::kMillisecond);

// Yardstick: 600 frames of moving 1,000 rectangles by 3 units and testing
// each against the window.
void BM_BareScrollMove1000(benchmark::State& state) {
    struct R {
        float y0, y1;
    };
    std::vector<R> rows(1000);
    // The same edges as the rows of the scroll view: 180 to 200 for the first, each next one 20
    // lower.
    for (int i = 0; i < 1000; ++i) rows[i] = {180.0f - 20 * i, 200.0f - 20 * i};
    for (auto _ : state) {
        int visible = 0;
        for (int f = 0; f < 600; ++f)
            for (R& r : rows) {
                r.y0 += 3, r.y1 += 3;
                visible += r.y1 > -200 && r.y0 < 200;
            }
        benchmark::DoNotOptimize(visible);
    }
}
BENCHMARK(BM_BareScrollMove1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
