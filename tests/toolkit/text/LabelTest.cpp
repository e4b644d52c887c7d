// Label wrap, markup, sizes and character lookups against metrics read from
// the font files with FreeType here, not from the printer.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "toolkit/ToolkitFixture.h"
#include "toolkit/text/FontFace.h"
#include "toolkit/text/UILabel.h"

using engine::Ref;
using support::ToolkitFixture;
using toolkit::FontFace;
using toolkit::UILabel;

namespace {

constexpr const char* kLatin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kSize = 20;

// Advance of each character at kSize, straight from the font file.
float Advance(const char* path, uint32_t cp) {
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    FT_New_Face(lib, path, 0, &face);
    FT_Set_Pixel_Sizes(face, 0, kSize);
    FT_Load_Char(face, cp, FT_LOAD_RENDER);
    const float a = face->glyph->advance.x / 64.0f;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return a;
}

float Width(const char* path, const std::u32string& s) {
    float w = 0;
    for (char32_t c : s) w += Advance(path, c);
    return w;
}

}  // namespace

class Label : public ToolkitFixture {
protected:
    Ref<UILabel> MakeLabel(const std::string& text, int width, int height = 400) {
        auto label = Add<UILabel>("label", 0, 0, width, height, 1);
        label->SetTrueTypeFont(font);
        label->SetFontSize(kSize);
        label->SetOverflowMethod(UILabel::Overflow::ClampContent);
        label->SetText(text);
        return label;
    }
    Ref<FontFace> font = FontFace::Load(kLatin);
};

TEST_F(Label, WrapsAtSpacesThenInsideWordsWithinTheWidth) {
    ASSERT_TRUE(font);
    // DejaVu has no kerning table in its legacy form; the test relies on plain advances.
    const float twoWords = Width(kLatin, U"aaa aaa");
    struct Case {
        const char* text;
        int width;
        const char* wrapped;
    } cases[] = {
        {"aaa aaa aaa", static_cast<int>(std::ceil(twoWords)), "aaa aaa\naaa"},
        {"aaa aaa aaa", static_cast<int>(std::ceil(twoWords)) - 1, "aaa\naaa\naaa"},
        {"aaaaaa", static_cast<int>(std::ceil(Width(kLatin, U"aaaa"))), "aaaa\naa"},
        {"line\nbreak", 1000, "line\nbreak"},
    };
    for (const Case& c : cases) {
        auto label = MakeLabel(c.text, c.width);
        EXPECT_EQ(label->processedText(), c.wrapped) << c.text << " @" << c.width;
        EXPECT_TRUE(label->fitsInRegion());
        engine::GameObject::DestroyImmediate(label->GetGameObject());
    }
}

TEST_F(Label, HeightAndLineLimitsCutTheText) {
    auto byLines = MakeLabel("aaa aaa aaa", static_cast<int>(std::ceil(Width(kLatin, U"aaa"))));
    byLines->SetMaxLineCount(2);
    EXPECT_EQ(byLines->processedText(), "aaa\naaa");
    EXPECT_FALSE(byLines->fitsInRegion());
    byLines->SetMaxLineCount(0);
    byLines->SetHeight(kSize);  // one line
    EXPECT_EQ(byLines->processedText(), "aaa");
    // The last line ends at a word break when it has one: "aaa aa" would
    // fit, but the cut is never inside a word; a word with no break before
    // it is still cut where the line ends.
    auto clamped = MakeLabel("aaa aaa aaa", static_cast<int>(std::ceil(Width(kLatin, U"aaa aa"))), kSize);
    EXPECT_EQ(clamped->processedText(), "aaa");
    EXPECT_FALSE(clamped->fitsInRegion());
    const int sixA = static_cast<int>(std::ceil(Width(kLatin, U"aaaaaa")));
    clamped->SetWidth(sixA);
    clamped->SetText("aaaaaaaa");
    EXPECT_EQ(clamped->processedText(), "aaaaaa");
    clamped->SetWidth(static_cast<int>(std::ceil(Width(kLatin, U"aaa aa"))));
    clamped->SetText("aa aaa aaa aaa");
    clamped->SetHeight(2 * kSize);
    EXPECT_EQ(clamped->processedText(), "aa aaa\naaa");
    // Shrink instead: the font size drops until all of it fits.
    byLines->SetOverflowMethod(UILabel::Overflow::ShrinkContent);
    EXPECT_TRUE(byLines->fitsInRegion());
    std::string shown = byLines->processedText();
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    EXPECT_EQ(shown, "aaa aaa aaa");
    EXPECT_LE(byLines->printedSize().y, kSize);
}

TEST_F(Label, PrintedSizeAndMarkupColours) {
    auto label = MakeLabel("[ff0000]ab[-]c[s]d[/s]", 1000);
    label->SetOverflowMethod(UILabel::Overflow::ResizeFreely);
    const engine::Vector2 size = label->printedSize();
    EXPECT_NEAR(size.x, Width(kLatin, U"abcd"), 1.0);
    EXPECT_EQ(size.y, kSize);
    EXPECT_EQ(label->width(), static_cast<int>(std::ceil(size.x)));
    label->UpdateGeometry();
    const auto& g = label->geometry();
    // a, b red; c white; d white plus its strike line.
    ASSERT_EQ(g.quadCount(), 5);
    EXPECT_EQ(g.cols[0], engine::Color::red());
    EXPECT_EQ(g.cols[4], engine::Color::red());
    EXPECT_EQ(g.cols[8], engine::Color::white());
    EXPECT_EQ(toolkit::TextPrinter::StripSymbols("[ff0000]ab[-]c[url=x]d[/url]"), "abcd");
}

TEST_F(Label, CjkFallbackBreaksBetweenIdeographsAndCountsUtf16Units) {
    Ref<FontFace> cjk = FontFace::Load(kCjk);
    ASSERT_TRUE(cjk);
    font->fallback = cjk;
    const float two = Width(kCjk, U"中文");
    auto label = MakeLabel("中文字幕", static_cast<int>(std::ceil(two)));
    EXPECT_EQ(label->processedText(), "中文\n字幕");
    label->SetText(
        "\xF0\x9D\x84\x9E"
        "a");  // one character outside the BMP, then a
    EXPECT_EQ(label->textLength(), 3);
}

TEST_F(Label, LinkAndCharacterUnderAWorldPoint) {
    auto label = MakeLabel("go [url=shop]here[/url] now", 1000, kSize);
    label->SetPivot(toolkit::UIWidget::Pivot::TopLeft);
    label->GetTransform()->SetLocalPosition({0, 0, 0});
    // Inside "here": past "go " and one and a half characters of it.
    const float x = Width(kLatin, U"go h") + Advance(kLatin, 'e') / 2;
    const auto world = [&](float lx) { return label->GetTransform()->TransformPoint({lx, -kSize / 2.0f, 0}); };
    EXPECT_EQ(label->GetUrlAtPosition(world(x)), "shop");
    EXPECT_EQ(label->GetUrlAtPosition(world(Advance(kLatin, 'g') / 2)), "");
    EXPECT_EQ(label->GetCharacterIndexAtPosition(world(Advance(kLatin, 'g') * 1.5f)), 1);
}

// Ill-formed UTF-8 decodes as Python's decoder replaces it (one U+FFFD per
// maximal ill-formed part), so an overlong "[" is no markup.
TEST_F(Label, IllFormedUtf8DecodesAsTheStandardReplacesIt) {
    const std::vector<std::string> cases = {
        "\xC1\x9Burl=x]a",               // overlong "["
        "\xE0\x81\x9B\xF0\x80\x81\x9B",  // the same three and four bytes long
        "a\xED\xA0\x80\xED\xBF\xBF"
        "b",                             // surrogates
        "\xF4\x90\x80\x80\xF5\x80\xFF",  // past U+10FFFF, bytes never used
        "\xE4\xB8\xAD\xE4\xB8"
        "x\xF0\x9F\x98",  // cut sequences, one at the end
        "\x80\xBF\xC2\xF0\x9D\x84\x9E\xE2\x82\xAC",
    };
    std::string hex;
    for (const std::string& c : cases) {
        for (unsigned char b : c) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
        hex += ' ';
    }
    const std::string cmd =
        "python3 -c \"import sys\nfor h in sys.argv[1:]: "
        "print(bytes.fromhex(h).decode('utf-8', 'replace').encode().hex())\" " +
        hex;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[512];
    for (const std::string& c : cases) {
        ASSERT_NE(fgets(line, sizeof line, p), nullptr);
        std::string expected;
        for (size_t i = 0; line[i] && line[i + 1] && line[i] != '\n'; i += 2)
            expected += static_cast<char>(std::stoi(std::string(line + i, 2), nullptr, 16));
        EXPECT_EQ(toolkit::TextPrinter::ToUtf8(toolkit::TextPrinter::ToUtf16(c)), expected) << hex;
    }
    pclose(p);
    EXPECT_EQ(toolkit::TextPrinter::ToUtf16(cases[0]).find(u'['), std::u16string::npos);
}

// A glyph wider or taller than the glyph page is refused with one line (per
// glyph and size), and the page keeps serving glyphs that fit.
TEST_F(Label, GlyphsLargerThanThePageAreRefusedWithOneLine) {
    struct Case {
        uint32_t cp;
        int px;
    };
    for (const Case c : {Case{'W', 1500}, Case{'|', 1300}}) {
        log.Clear();
        EXPECT_EQ(font->GetGlyph(c.cp, c.px), nullptr) << c.cp;
        EXPECT_EQ(font->GetGlyph(c.cp, c.px), nullptr) << c.cp;
        EXPECT_EQ(log.Count(engine::LogType::Error, "larger than the 1024 px glyph page"), 1) << log.Dump();
    }
    const FontFace::Glyph* a = font->GetGlyph('A', kSize);
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->x1 - a->x0, 0);
    EXPECT_LE(a->uv1.x, 1.0f);
}

// The face keeps glyphs, glyph indices and kerning per size: each size must
// get its own values, however the asks interleave and repeat.
TEST_F(Label, CachedGlyphsAndKerningMatchTheFontAtEverySize) {
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, kLatin, 0, &face), 0);
    const std::u32string pairs = U"AVToWaLTyA";
    bool anyKerning = false;
    for (int round = 0; round < 2; ++round) {
        for (int size : {12, 31, 12, 48}) {
            SCOPED_TRACE(size);
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
            for (size_t i = 0; i + 1 < pairs.size(); ++i) {
                const uint32_t l = pairs[i], r = pairs[i + 1];
                FT_Vector k{};
                FT_Get_Kerning(face, FT_Get_Char_Index(face, l), FT_Get_Char_Index(face, r), FT_KERNING_DEFAULT, &k);
                EXPECT_EQ(font->GetKerning(l, r, size), k.x / 64.0f) << char(l) << char(r);
                anyKerning = anyKerning || k.x != 0;
                FT_Load_Char(face, l, FT_LOAD_RENDER);
                const FontFace::Glyph* g = font->GetGlyph(l, size);
                ASSERT_NE(g, nullptr);
                EXPECT_EQ(g->advance, face->glyph->advance.x / 64.0f) << char(l);
                EXPECT_EQ(g->x1 - g->x0, static_cast<int>(face->glyph->bitmap.width)) << char(l);
            }
        }
    }
    EXPECT_TRUE(anyKerning);  // the font kerns some of these pairs, or the check above shows nothing
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

// Justified: a line the wrap broke spreads its gaps between words over the
// width; a paragraph's last line and a line ended by a break stay as Left.
TEST_F(Label, JustifiedStretchesWrappedLinesOnly) {
    ASSERT_TRUE(font);
    const float first = Width(kLatin, U"aa bb cc dd");
    const int width = static_cast<int>(std::ceil(first)) + 9;
    auto label = MakeLabel("aa bb cc dd ee ff\ngg hh", width);
    ASSERT_EQ(label->processedText(), "aa bb cc dd\nee ff\ngg hh");
    // Left edge of each glyph's quad, in drawing order (spaces draw nothing).
    auto lefts = [&] {
        label->UpdateGeometry();
        const auto& g = label->geometry();
        std::vector<float> xs;
        for (int q = 0; q < g.quadCount(); ++q) xs.push_back(g.verts[4 * q].x);
        return xs;
    };
    label->SetAlignment(toolkit::TextPrinter::Alignment::Left);
    const std::vector<float> left = lefts();
    label->SetAlignment(toolkit::TextPrinter::Alignment::Justified);
    const std::vector<float> justified = lefts();
    ASSERT_EQ(left.size(), 16u);
    ASSERT_EQ(justified.size(), left.size());
    // Three gaps share what the first line lacks of the width.
    const float gap = (width - first) / 3;
    const float shift[16] = {0, 0, gap, gap, 2 * gap, 2 * gap, 3 * gap, 3 * gap, 0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < left.size(); ++i) EXPECT_NEAR(justified[i] - left[i], shift[i], 0.01f) << "glyph " << i;

    // Character lookups follow the stretched line: the middle of the last
    // glyph of "dd" is that character.
    label->UpdateGeometry();
    const auto& g = label->geometry();
    const float mid = (g.verts[4 * 7].x + g.verts[4 * 7 + 2].x) / 2;
    const float y = (g.verts[4 * 7].y + g.verts[4 * 7 + 1].y) / 2;
    EXPECT_EQ(label->GetCharacterIndexAtPosition(label->GetTransform()->TransformPoint({mid, y, 0}), true), 10);
}
