// A camera rendering into a texture: a widget's colour inside it, the
// background around it, nothing past the panel's clip and a fade inside a
// soft one, turned quads with their texture the right way round.

#include <algorithm>
#include <cmath>

#include "toolkit/ToolkitFixture.h"
#include "toolkit/text/FontFace.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UISprite.h"
#include "toolkit/widgets/UITexture.h"

using engine::Color;
using engine::Ref;
using support::ToolkitFixture;

class Render : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        camera = toolkit::UICamera::list().front();
        camera->cachedCamera()->SetClearFlags(engine::CameraClearFlags::SolidColor);
        camera->cachedCamera()->SetBackgroundColor(Color::black());
        // A quarter of the 1280x720 screen: one texel per 4 UI pixels.
        target = toolkit::PixelTexture::Create("rt", 320, 180);
        camera->targetTexture = target;
        auto tex = toolkit::PixelTexture::Create("atlas", 32, 32);
        tex->FillRect(0, 0, 16, 16, Color::red());
        auto atlasGo = engine::GameObject::Create("atlas");
        atlas = atlasGo->AddComponent<toolkit::UIAtlas>();
        atlas->SetSpriteMaterial(toolkit::UIMaterial::Create("atlas", tex));
        toolkit::UISpriteData s;
        s.name = "red";
        s.x = 0, s.y = 16, s.width = 16, s.height = 16;  // the bottom-left quarter, from the top
        atlas->spriteList.push_back(s);
    }
    // Texel under a UI point.
    Color At(float x, float y) {
        return target->GetPixel(static_cast<int>((x + 640) / 4), static_cast<int>((y + 360) / 4));
    }
    toolkit::UICamera* camera = nullptr;
    Ref<toolkit::PixelTexture> target;
    Ref<toolkit::UIAtlas> atlas;
};

TEST_F(Render, DrawsTheWidgetInsideAndClipsOutside) {
    auto sprite = Add<toolkit::UISprite>("s", 0, 0, 200, 100, 1);
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName("red");
    sprite->SetColor(Color(1, 1, 1, 1));
    Step();
    EXPECT_EQ(camera->renderedFrames(), 1);
    struct Case {
        float x, y;
        Color expect;
    } open[] = {{0, 0, Color::red()}, {90, 40, Color::red()}, {120, 0, Color::black()}, {0, 70, Color::black()}};
    for (const Case& c : open) EXPECT_EQ(At(c.x, c.y), c.expect) << c.x << "," << c.y;

    // Tint halves the green-free red; clip keeps only x < 0.
    sprite->SetColor(Color(0.5f, 1, 1, 1));
    panel->SetClipping(toolkit::UIPanel::Clipping::SoftClip);
    panel->SetBaseClipRegion({-100, 0, 200, 400});
    Step();
    const Color inside = At(-50, 0);
    EXPECT_NEAR(inside.r, 0.5f, 1.0f / 255);
    EXPECT_NEAR(inside.g, 0.0f, 1.0f / 255);
    EXPECT_EQ(At(50, 0), Color::black());
}

TEST_F(Render, NothingIsDrawnWithoutATargetTexture) {
    Add<toolkit::UISprite>("s", 0, 0, 200, 100, 1)->SetAtlas(atlas);
    camera->targetTexture = nullptr;
    Step();
    EXPECT_EQ(camera->renderedFrames(), 0);
    EXPECT_EQ(target->GetPixel(160, 90), Color::clear());
}

TEST_F(Render, TexturesKeepTheirTopRowOnTop) {
    // Two rows: blue at the bottom (y 0 in the engine's convention), red on top.
    auto tex = toolkit::PixelTexture::Create("rows", 2, 2);
    tex->FillRect(0, 0, 2, 1, Color::blue());
    tex->FillRect(0, 1, 2, 1, Color::red());
    auto w = Add<toolkit::UITexture>("t", 0, 0, 200, 200, 1);
    w->SetMainTexture(tex);
    Step();
    EXPECT_EQ(At(0, 50), Color::red());
    EXPECT_EQ(At(0, -50), Color::blue());
    // A sprite of the atlas's top-right quarter only: the rest stays black.
    auto atlasTex = toolkit::PixelTexture::Create("quarters", 32, 32);
    atlasTex->FillRect(16, 16, 16, 8, Color::green());  // the quarter's lower half
    atlasTex->FillRect(16, 24, 16, 8, Color::red());    // its upper half
    atlas->SetSpriteMaterial(toolkit::UIMaterial::Create("quarters", atlasTex));
    toolkit::UISpriteData s;
    s.name = "corner";
    s.x = 16, s.y = 0, s.width = 16, s.height = 16;  // from the top
    atlas->spriteList.push_back(s);
    auto sprite = Add<toolkit::UISprite>("s", 300, 0, 100, 100, 2);
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName("corner");
    Step();
    EXPECT_EQ(At(300, 30), Color::red());
    EXPECT_EQ(At(300, -30), Color::green());
}

TEST_F(Render, GlyphsStandUpright) {
    Ref<toolkit::FontFace> font = toolkit::FontFace::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(font);
    auto label = Add<toolkit::UILabel>("l", 0, 0, 200, 200, 1);
    label->SetTrueTypeFont(font);
    label->SetFontSize(120);
    label->SetText("T");
    Step();
    // The lit rows of the letter: its top row is the bar, its bottom row the stem.
    int top = -1, bottom = -1, topWidth = 0, bottomWidth = 0;
    for (int y = 0; y < target->height(); ++y) {
        int lit = 0;
        for (int x = 0; x < target->width(); ++x) lit += target->GetPixel(x, y).r > 0.5f;
        if (!lit) continue;
        if (bottom < 0) bottom = y, bottomWidth = lit;
        top = y, topWidth = lit;
    }
    ASSERT_GT(top, bottom);
    EXPECT_GT(topWidth, 3 * bottomWidth) << topWidth << " " << bottomWidth;
}

TEST_F(Render, TurnedQuadsCoverTheirShapeAndKeepTheirTextureTheRightWayUp) {
    // A 2x2 texture: red top-left, green top-right, blue bottom-left, white bottom-right.
    auto tex = toolkit::PixelTexture::Create("quarters", 2, 2);
    tex->SetPixel(0, 1, Color::red());
    tex->SetPixel(1, 1, Color::green());
    tex->SetPixel(0, 0, Color::blue());
    tex->SetPixel(1, 0, Color::white());
    auto t = Add<toolkit::UITexture>("t", 0, 0, 200, 200, 1);
    t->SetMainTexture(tex);
    Step();
    EXPECT_EQ(At(-50, 50), Color::red());
    EXPECT_EQ(At(50, 50), Color::green());
    EXPECT_EQ(At(-50, -50), Color::blue());
    EXPECT_EQ(At(50, -50), Color::white());
    // A quarter turn anticlockwise: the top-left corner goes to the bottom-left.
    t->GetTransform()->SetLocalEulerAngles({0, 0, 90});
    Step();
    EXPECT_EQ(At(-50, -50), Color::red());
    EXPECT_EQ(At(-50, 50), Color::green());
    EXPECT_EQ(At(50, -50), Color::blue());
    EXPECT_EQ(At(50, 50), Color::white());
    // An eighth turn: a diamond. Its tips reach 141 from the centre on the
    // axes; the square's old corners are now outside.
    t->GetTransform()->SetLocalEulerAngles({0, 0, 45});
    Step();
    EXPECT_EQ(At(0, 120), Color::green());  // the top corner was the top-right one
    EXPECT_EQ(At(-120, 0), Color::red());
    EXPECT_EQ(At(90, 90), Color::black());
    EXPECT_EQ(At(-90, -90), Color::black());
    // The slanted edges are antialiased: texels they cut are partly covered,
    // and only those (about one per texel row the edges cross).
    int partial = 0;
    for (int y = 0; y < target->height(); ++y)
        for (int x = 0; x < target->width(); ++x) {
            const Color c = target->GetPixel(x, y);
            const float m = std::max({c.r, c.g, c.b});
            if (m > 0.05f && m < 0.95f) ++partial;
        }
    EXPECT_GT(partial, 40);
    EXPECT_LT(partial, 4 * 72);
}

TEST_F(Render, SoftClipFadesLinearlyOverTheSoftnessTowardsTheEdge) {
    auto tex = toolkit::PixelTexture::Create("white", 1, 1);
    tex->Fill(Color::white());
    auto t = Add<toolkit::UITexture>("t", 0, 0, 600, 100, 1);
    t->SetMainTexture(tex);
    panel->SetClipping(toolkit::UIPanel::Clipping::SoftClip);
    panel->SetBaseClipRegion({0, 0, 200, 400});  // x from -100 to 100
    panel->SetClipSoftness({40, 0});
    Step();
    // Texel centres sit at 4k + 2 screen pixels; the fade is the distance to
    // the edge over 40.
    for (float x : {-98.0f, -82.0f, -62.0f, 78.0f, 94.0f}) {
        const float expect = std::min(1.0f, (100 - std::fabs(x)) / 40);
        EXPECT_NEAR(At(x, 0).r, expect, 1.5f / 255) << x;
    }
    EXPECT_EQ(At(0, 0), Color::white());
    EXPECT_EQ(At(-50, 0), Color::white());
    EXPECT_EQ(At(110, 0), Color::black());
    EXPECT_EQ(At(-110, 0), Color::black());
    // No softness: a hard edge.
    panel->SetClipSoftness({0, 0});
    Step();
    EXPECT_EQ(At(94, 0), Color::white());
    EXPECT_EQ(At(106, 0), Color::black());
}

TEST_F(Render, TintMultipliesTheSourceAndCoversTheBackgroundByItsAlphaAlone) {
    auto white = toolkit::PixelTexture::Create("white", 1, 1);
    white->Fill(Color::white());
    camera->cachedCamera()->SetBackgroundColor(Color(0.5f, 0.5f, 0.5f, 1));
    auto under = Add<toolkit::UITexture>("under", 0, 0, 400, 200, 1);
    under->SetMainTexture(white);
    under->SetColor(Color::blue());
    auto over = Add<toolkit::UITexture>("over", 0, 0, 200, 100, 2);
    over->SetMainTexture(white);
    over->SetColor(Color::green());
    auto onGrey = Add<toolkit::UITexture>("onGrey", 400, 0, 100, 100, 1);
    onGrey->SetMainTexture(white);
    onGrey->SetColor(Color::red());
    auto half = Add<toolkit::UITexture>("half", -400, 0, 100, 100, 1);
    half->SetMainTexture(white);
    half->SetColor(Color(1, 0, 0, 0.5f));
    auto expectNear = [](Color got, Color want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 1.5f / 255) << what;
        EXPECT_NEAR(got.g, want.g, 1.5f / 255) << what;
        EXPECT_NEAR(got.b, want.b, 1.5f / 255) << what;
    };
    for (bool turned : {false, true}) {
        // A small turn takes the masked (antialiased) path instead of the upright one.
        for (auto* w : {over.get(), onGrey.get(), half.get()})
            w->GetTransform()->SetLocalEulerAngles({0, 0, turned ? 1.0f : 0.0f});
        Step();
        const char* path = turned ? "turned" : "upright";
        SCOPED_TRACE(path);
        expectNear(At(0, 0), Color::green(), "green over blue");
        expectNear(At(150, 0), Color::blue(), "blue beside it");
        expectNear(At(400, 0), Color::red(), "red over grey");
        expectNear(At(-400, 0), Color(0.75f, 0.25f, 0.25f, 1), "half red over grey");
    }
}

namespace {
constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}  // namespace

TEST_F(Render, UnderlineStrikeAndFallbackGlyphsAreDrawn) {
    Ref<toolkit::FontFace> latin = toolkit::FontFace::Load(kLatinFont);
    Ref<toolkit::FontFace> cjk = toolkit::FontFace::Load(kCjkFont);
    ASSERT_TRUE(latin && cjk);
    latin->fallback = cjk;
    // One texel per UI unit: the lines are one unit thick.
    target = toolkit::PixelTexture::Create("full", 1280, 720);
    camera->targetTexture = target;
    auto label = Add<toolkit::UILabel>("l", 0, 0, 600, 200, 1);
    label->SetTrueTypeFont(latin);
    label->SetFontSize(80);
    // Texels lit in the label's box.
    auto lit = [&] {
        int n = 0;
        for (int y = 360 - 100; y < 360 + 100; ++y)
            for (int x = 640 - 300; x < 640 + 300; ++x) n += target->GetPixel(x, y).r > 0.5f;
        return n;
    };
    struct Case {
        const char* text;
        const char* what;
    } cases[] = {{"[u]        [/u]", "underlined spaces"},
                 {"[s]        [/s]", "struck spaces"},
                 {"\xE6\xB0\xB8\xE5\x92\x8C", "CJK from the fallback face"}};
    for (const Case& c : cases) {
        label->SetText(c.text);
        Step();
        EXPECT_GT(lit(), 10) << c.what;
    }
    label->SetText("        ");  // plain spaces draw nothing
    Step();
    EXPECT_EQ(lit(), 0);
}

TEST_F(Render, ALabelKeepsItsPixelsWhenOtherTextFillsTheGlyphPage) {
    Ref<toolkit::FontFace> cjk = toolkit::FontFace::Load(kCjkFont);
    ASSERT_TRUE(cjk);
    auto kept = Add<toolkit::UILabel>("kept", -400, 200, 400, 200, 1);
    kept->SetTrueTypeFont(cjk);
    kept->SetFontSize(48);
    kept->SetText("\xE6\xB0\xB8\xE5\x92\x8C\xE4\xB9\x9D");  // 永和九
    Step();
    auto snapshot = [&] {
        std::vector<Color> px;
        for (int y = 90 + 25; y < 90 + 75; ++y)
            for (int x = 60 - 50; x < 60 + 50; ++x) px.push_back(target->GetPixel(x, y));
        return px;
    };
    const std::vector<Color> before = snapshot();
    ASSERT_GT(std::count_if(before.begin(), before.end(), [](const Color& c) { return c.r > 0.5f; }), 20);

    // Hundreds of other CJK characters in three sizes, more than one page holds.
    auto other = Add<toolkit::UILabel>("other", 300, -200, 500, 300, 2);
    other->SetTrueTypeFont(cjk);
    const int generation = cjk->pageGeneration();
    char32_t next = 0x4E00;
    for (int size : {40, 56, 72}) {
        other->SetFontSize(size);
        for (int chunk = 0; chunk < 4; ++chunk) {
            std::u32string run;
            for (int i = 0; i < 100; ++i) run.push_back(next++);
            std::string utf8;
            for (char32_t cp : run) {
                utf8 += static_cast<char>(0xE0 | (cp >> 12));
                utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (cp & 0x3F));
            }
            other->SetText(utf8);
            Step();
        }
    }
    ASSERT_GE(cjk->pageGeneration(), generation + 2);  // the page filled up more than once
    other->GetGameObject()->SetActive(false);
    Step();
    EXPECT_TRUE(snapshot() == before) << "the unchanged label draws other glyphs";
}

TEST_F(Render, BoxEdgesLandOnThePixelsTheirUnitsSay) {
    auto white = toolkit::PixelTexture::Create("white", 1, 1);
    white->SetPixel(0, 0, Color::white());
    // Left half red, right half blue: the texels must split where the box does.
    auto halves = toolkit::PixelTexture::Create("halves", 2, 1);
    halves->SetPixel(0, 0, Color::red());
    halves->SetPixel(1, 0, Color::blue());
    // One texel per UI unit: UI (0, 0) is the corner between texels 639 and
    // 640 (and rows 359 and 360, counted from the bottom).
    target = toolkit::PixelTexture::Create("full", 1280, 720);
    camera->targetTexture = target;
    struct Case {
        int x, y;  // the box's bottom-left corner in UI units
        int w, h;
        toolkit::UIWidget::Pivot pivot;
    } cases[] = {{0, 0, 200, 100, toolkit::UIWidget::Pivot::BottomLeft},
                 {-100, -50, 200, 100, toolkit::UIWidget::Pivot::Center},
                 {0, 0, 201, 101, toolkit::UIWidget::Pivot::BottomLeft},
                 {-7, 3, 33, 17, toolkit::UIWidget::Pivot::BottomLeft},
                 {13, -41, 64, 9, toolkit::UIWidget::Pivot::TopRight},
                 {-300, -200, 3, 2, toolkit::UIWidget::Pivot::BottomLeft}};
    for (const Case& c : cases)
        for (bool split : {false, true}) {
            auto box = toolkit::UIKit::AddWidget<toolkit::UITexture>(panelGo.get(), 1);
            box->SetDimensions(c.w, c.h);
            box->SetPivot(c.pivot);
            const engine::Vector2 o = box->pivotOffset();
            box->GetTransform()->SetLocalPosition({c.x + o.x * c.w, c.y + o.y * c.h, 0});
            box->SetMainTexture(split ? halves : white);
            Step();
            // The lit span of the box's middle row and of its middle column.
            const int row = 360 + c.y + c.h / 2, col = 640 + c.x + c.w / 2;
            int x0 = -1, x1 = -1, y0 = -1, y1 = -1;
            auto lit = [&](int x, int y) {
                const Color p = target->GetPixel(x, y);
                return p.r + p.b > 0.5f;
            };
            for (int x = 0; x < 1280; ++x)
                if (lit(x, row)) x0 = x0 < 0 ? x : x0, x1 = x;
            for (int y = 0; y < 720; ++y)
                if (lit(col, y)) y0 = y0 < 0 ? y : y0, y1 = y;
            const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.x) +
                                     "," + std::to_string(c.y);
            EXPECT_EQ(x0, 640 + c.x) << what;
            EXPECT_EQ(x1, 640 + c.x + c.w - 1) << what;
            EXPECT_EQ(y0, 360 + c.y) << what;
            EXPECT_EQ(y1, 360 + c.y + c.h - 1) << what;
            const int half = 640 + c.x + c.w / 2;  // the first blue column for even widths
            if (split) {
                EXPECT_EQ(target->GetPixel(half - 1, row), Color::red()) << what;
                EXPECT_EQ(target->GetPixel(half + c.w % 2, row), Color::blue()) << what;
            }
            engine::GameObject::Destroy(box->GetGameObject());
            Step();
        }
}

TEST_F(Render, ALabelsLettersDescendersIncludedStayInsideItsRectangle) {
    target = toolkit::PixelTexture::Create("full", 1280, 720);
    camera->targetTexture = target;
    struct Case {
        const char* font;
        int size;
        const char* text;
    } cases[] = {{kLatinFont, 12, "bdgjpqy"}, {kLatinFont, 23, "bdgjpqy"},      {kLatinFont, 40, "bdgjpqy"},
                 {kLatinFont, 80, "gjpq"},    {kLatinFont, 31, "Hgj\nbpqy(|)"}, {kCjkFont, 40, "gjpqy\xE6\xB0\xB8"}};
    for (const Case& c : cases) {
        Ref<toolkit::FontFace> font = toolkit::FontFace::Load(c.font);
        ASSERT_TRUE(font);
        auto label = toolkit::UIKit::AddWidget<toolkit::UILabel>(panelGo.get(), 1);
        label->SetPivot(toolkit::UIWidget::Pivot::TopLeft);
        label->GetTransform()->SetLocalPosition({-600, 300, 0});
        label->SetTrueTypeFont(font);
        label->SetFontSize(c.size);
        label->SetOverflowMethod(toolkit::UILabel::Overflow::ResizeFreely);
        label->SetText(c.text);
        Step();
        const int h = label->height();
        ASSERT_GE(h, c.size);
        // Texel rows count from the bottom: the rectangle is rows 660 - h to 659.
        int lowest = 720, highest = -1;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x)
                if (target->GetPixel(x, y).r > 0) {
                    lowest = std::min(lowest, y), highest = std::max(highest, y);
                    break;
                }
        const std::string what = std::string(c.text) + " at " + std::to_string(c.size);
        ASSERT_GE(highest, 0) << what << ": nothing drawn";
        EXPECT_GE(lowest, 660 - h) << what << ": a descender below the rectangle";
        EXPECT_LE(lowest, 660 - h + std::max(2, c.size / 8)) << what << ": the descenders are far from the bottom";
        // Ink taller than the line box may only stick out at the top, and
        // only by what its height forces.
        EXPECT_LE(highest - 659, std::max(0, highest - lowest + 1 - h)) << what << ": the letters float too high";
        engine::GameObject::Destroy(label->GetGameObject());
        Step();
    }
}
