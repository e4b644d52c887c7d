// The printer's whole output for a table of texts and settings (wrap, size,
// quads with UVs and colours, the emoji layer, caret and character places),
// bit for bit, against a record made with the plain printer before its
// caches and reused buffers went in. The record keeps each case's summary
// lines and a digest of all its numbers. Each case is printed twice into
// fresh fonts, so a cache that keeps a stale answer between prints shows too.
//
// After a deliberate change of layout, rewrite the record with
// PRINTER_LAYOUT_RECORD=1 and review its diff; PRINTER_LAYOUT_DUMP=<file>
// writes every number, to compare two builds line by line.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/text/EmojiProvider.h"
#include "toolkit/text/FontFace.h"
#include "toolkit/text/TextPrinter.h"
#include "toolkit/text/UIFont.h"

using engine::Ref;
using support::ToolkitFixture;
using toolkit::FontFace;
using toolkit::TextPrinter;
using toolkit::UIFont;

namespace {

// Lays out each row of a table through the printer's static settings, turns the result into one
// text and compares its summary with a stored one. Layout drives a case: it builds fonts, has
// Configure set the statics, wraps, hands the line flags back to the printer, then measures and
// prints the wrapped text. Summary shortens that text to the form the record holds, and ReadRecord
// returns the record keyed by case name. The settings are shared by all calls, so the order of
// these steps matters. The second test needs no record, as it compares prints with each other.
constexpr const char* kLatin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// The path points into the source tree, so record mode rewrites the file there and the change
// shows up as a diff.
const std::string kRecord = std::string(GAME_SOURCE_DIR) + "/tests/toolkit/text/data/printer_layouts.txt";

// "[#ab]" is an emoji taller than the text; nothing else is.
class TallEmoji : public toolkit::EmojiProvider {
public:
    TallEmoji() {
        symbol.sequence = "[#ab]";
        symbol.spriteName = "ab";
        symbol.offsetX = 1, symbol.offsetY = 2, symbol.width = 30, symbol.height = 34, symbol.advance = 32;
        symbol.uv0 = {0.25f, 0.5f}, symbol.uv1 = {0.5f, 0.75f};
    }
    // Says yes to any text, so only MatchEmoji decides where an emoji stands. Cases that want none
    // are given no provider by Configure.
    bool HasEmojis(const std::u16string&) override { return true; }
    // The length test comes first, so the three characters "[#a" at the end of a text give null,
    // while "[#zz]" is long enough but fails the comparison. The result points at the member, so
    // it stays valid only as long as this provider lives.
    UIFont::Symbol* MatchEmoji(const std::u16string& text, size_t offset, size_t length) override {
        return length >= 5 && text.compare(offset, 5, u"[#ab]") == 0 ? &symbol : nullptr;
    }
    const EmojiList* GetAllEmojis() override { return nullptr; }
    UIFont::Symbol symbol;
};

enum class Face { Latin, LatinWithCjk, Bitmap, BitmapOverLatin };

// The table fills these fields by position, so a new field belongs at the end; one put in the
// middle would shift the values of existing rows. For example 14, 100, 1000000, 3, 2, 3 after the
// face means size 14, width 100, height 1000000, maxLines 3, spacingX 2 and spacingY 3.
struct Case {
    const char* name;
    const char* text;
    Face face = Face::Latin;
    int size = 18, width = 240, height = 1000000, maxLines = 0, spacingX = 0, spacingY = 0;
    TextPrinter::Alignment alignment = TextPrinter::Alignment::Left;
    bool encoding = true;
    TextPrinter::SymbolStyle symbols = TextPrinter::SymbolStyle::Normal;
    bool emojis = false;
    TextPrinter::EmojiAlignment emojiAlignment = TextPrinter::EmojiAlignment::Center;
};

const char* kPangram = "The quick brown fox jumps over the lazy dog. AVAWAToTyLT kerning, \"quotes\" & (brackets).";
// Besides well-formed tags this holds an unknown one, [-] with nothing left to close, five digits
// where a colour has six or eight, and a bracket still open at the end of the text.
const char* kMarkup =
    "[ff0000]red [00ff0080]half green[-] back[-] [b]bold[/b] [i]it[/i] [u]under line[/u] [s]struck "
    "out[/s] [c]plain[/c] x[sub]2[/sub] y[sup]3[/sup] [url=shop]here[/url] [zz] [-] [12345] [ff00ff";

// The names are the keys of the record, so they must differ: two equal ones would merge in the map
// and fail the size check. The order counts too, because each case runs with whatever the case
// before it left in the printer.
std::vector<Case> Cases() {
    using A = TextPrinter::Alignment;
    using E = TextPrinter::EmojiAlignment;
    std::vector<Case> c;
    c.push_back({"left", kPangram});
    c.push_back({"center", kPangram, Face::Latin, 18, 240, 1000000, 0, 0, 0, A::Center});
    c.push_back({"right", kPangram, Face::Latin, 18, 240, 1000000, 0, 0, 0, A::Right});
    // The run of three spaces and the explicit line break give justification uneven gaps and a
    // line that ends before the text does.
    c.push_back({"justified", "aa bb cc dd ee ff gg hh ii jj kk\nll mm nn   oo pp qq rr ss tt uu vv ww", Face::Latin,
                 18, 150, 1000000, 0, 0, 0, A::Justified});
    c.push_back({"justified spaced", "  lead and trail   spaces  wrap  here   ", Face::Latin, 16, 90, 1000000, 0, 2, 1,
                 A::Justified});
    c.push_back({"markup", kMarkup, Face::Latin, 18, 220});
    c.push_back({"markup off", kMarkup, Face::Latin, 18, 220, 1000000, 0, 0, 0, A::Left, false});
    // The four escaped bytes encode U+1D11E, which takes two units in UTF-16, so code that steps
    // one unit at a time would split it.
    c.push_back({"cjk",
                 "中文字幕，テスト한국어 mixed with Latin words and \xF0\x9D\x84\x9E outside the BMP 漢字漢字漢字",
                 Face::LatinWithCjk, 20, 120});
    c.push_back({"cjk center", "中文字幕中文字幕 abc 中文", Face::LatinWithCjk, 20, 90, 1000000, 0, 0, 0, A::Center});
    c.push_back({"spacing and line limit", kPangram, Face::Latin, 14, 100, 1000000, 3, 2, 3});
    c.push_back({"height limit", kPangram, Face::Latin, 14, 100, 40});
    c.push_back(
        {"long word", "Supercalifragilisticexpialidocious is long, pneumonoultramicroscopic too", Face::Latin, 18, 80});
    c.push_back({"breaks and controls", "tab\there\r\nnext line\x01\n\n  indented\nend ", Face::Latin, 18, 1000});
    c.push_back({"no wrap", kPangram, Face::Latin, 18, 0});
    c.push_back({"empty", ""});
    // C1 9B is an overlong form of '[': the payload bits 00001 and 011011 make 0x5B. The other two
    // sequences are cut short, E4 B8 after two of three bytes and F0 9F 98 after three of four.
    // The literal is split because 'b' and 'c' are hex digits and would otherwise be read as part
    // of the escape before them.
    c.push_back({"ill-formed",
                 "a\xC1\x9B"
                 "b\xE4\xB8"
                 "c\xF0\x9F\x98 d",
                 Face::Latin, 18, 60});
    // Size 24 is 1.5 times the bitmap font's own 16. The text has two symbols side by side and
    // ends in a lone colon, which is only the start of one.
    c.push_back({"bitmap symbols", "smile :) twice :):) end :", Face::Bitmap, 24, 110});
    c.push_back({"bitmap symbols coloured", "[00ff00]smile :) and[-] :) text", Face::Bitmap, 16, 90, 1000000, 0, 1, 0,
                 A::Right, true, TextPrinter::SymbolStyle::Colored});
    c.push_back({"bitmap symbols off", "smile :) twice", Face::Bitmap, 16, 1000, 1000000, 0, 0, 0, A::Left, true,
                 TextPrinter::SymbolStyle::None});
    c.push_back({"bitmap over latin", "dynamic through a bitmap font, AV To", Face::BitmapOverLatin, 18, 120});
    // Four matches, two of them adjacent, then a near miss in [#zz] and a sequence cut off by the
    // end of the text.
    const char* emoji = "hi [#ab] there [#ab][#ab] a long line to wrap [#zz] and [#ab]\nnext [#a";
    c.push_back({"emoji center", emoji, Face::Latin, 18, 120, 1000000, 0, 0, 0, A::Left, true,
                 TextPrinter::SymbolStyle::Normal, true, E::Center});
    c.push_back({"emoji bottom", emoji, Face::Latin, 18, 120, 1000000, 0, 0, 2, A::Center, true,
                 TextPrinter::SymbolStyle::Normal, true, E::Bottom});
    c.push_back({"emoji top", emoji, Face::Latin, 18, 120, 1000000, 0, 0, 0, A::Justified, true,
                 TextPrinter::SymbolStyle::None, true, E::Top});
    return c;
}

// Owns the fonts of one case. The printer gets plain pointers taken from these references, so this
// must outlive the printing.
struct Fonts {
    Ref<FontFace> latin;
    Ref<engine::GameObject> bitmapGo;
};

Fonts MakeFonts(Face face) {
    Fonts f;
    if (face != Face::Bitmap) f.latin = FontFace::Load(kLatin);
    if (face == Face::LatinWithCjk) f.latin->fallback = FontFace::Load(kCjk);
    if (face == Face::Bitmap || face == Face::BitmapOverLatin) {
        f.bitmapGo = engine::GameObject::Create("bitmap font");
        Ref<UIFont> bf = f.bitmapGo->AddComponent<UIFont>();
        bf->size = 16;
        bf->baseOffset = 2;
        // The metrics follow from the character code, so neighbouring glyphs differ and a mixed-up
        // glyph changes the layout. For 'A', code 65: x 16, y 64, width 6, height 11, offsets 1
        // and 5, advance 8.
        for (uint32_t ch = 32; ch < 127; ++ch) {
            UIFont::BitmapGlyph g;
            const int k = static_cast<int>(ch);
            g.x = (k % 16) * 16, g.y = (k / 16) * 16;
            // A space has no width to draw but still advances, by 7 + 32 % 4 = 7.
            g.width = ch == ' ' ? 0 : 6 + k % 5, g.height = 10 + k % 4;
            g.offsetX = k % 2, g.offsetY = 3 + k % 3;
            g.advance = 7 + k % 4;
            bf->glyphs[ch] = g;
        }
        UIFont::Symbol smile;
        smile.sequence = ":)";
        smile.spriteName = "smile";
        smile.offsetX = 1, smile.offsetY = 1, smile.width = 14, smile.height = 14, smile.advance = 15;
        smile.uv0 = {0.0f, 0.0f}, smile.uv1 = {0.125f, 0.125f};
        bf->symbols.push_back(smile);
        if (face == Face::BitmapOverLatin) bf->dynamicFont = f.latin;
    }
    return f;
}

// Assigns the settings anew for each case, since they are static and a value left out here would
// leak from one case into the next.
void Configure(const Case& c, const Fonts& f, const std::shared_ptr<toolkit::EmojiProvider>& emoji) {
    UIFont* bf = f.bitmapGo ? f.bitmapGo->GetComponent<UIFont>().get() : nullptr;
    TextPrinter::bitmapFont = bf;
    // At most one of the two font pointers is set. With a bitmap font over the Latin face, the
    // face is reachable only through the bitmap font's own dynamicFont.
    TextPrinter::dynamicFont = bf ? nullptr : f.latin.get();
    TextPrinter::fontSize = c.size;
    TextPrinter::spacingX = c.spacingX;
    TextPrinter::spacingY = c.spacingY;
    TextPrinter::rectWidth = c.width;
    TextPrinter::rectHeight = c.height;
    TextPrinter::maxLines = c.maxLines;
    TextPrinter::alignment = c.alignment;
    TextPrinter::encoding = c.encoding;
    TextPrinter::symbolStyle = c.symbols;
    // Four different channel values, so swapped channels or a tint applied twice would change the
    // recorded colours.
    TextPrinter::tint = engine::Color(0.9f, 0.8f, 0.7f, 0.6f);
    TextPrinter::hasEmojis = c.emojis;
    TextPrinter::emojiProvider = c.emojis ? emoji : nullptr;
    TextPrinter::emojiAlignment = c.emojiAlignment;
    // Flags from the last case describe other lines; Layout fills this again once the new text is
    // wrapped.
    TextPrinter::wrappedLines.clear();
}

// Floats in hexadecimal: the record is exact.
void Put(std::ostream& o, float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %a", static_cast<double>(v));
    o << buf;
}

// Keeps any text on one line, which the line-based record depends on. A backslash becomes \x5c, so
// a real one followed by 'n' cannot be taken for an escaped line break. Reading bytes as unsigned
// makes those from 0x7F up compare as large values and print as two digits.
std::string Escape(const std::string& s) {
    std::string out;
    for (unsigned char ch : s) {
        if (ch == '\n') {
            out += "\\n";
        } else if (ch < 0x20 || ch == '\\' || ch >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", ch);
            out += buf;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

// Everything the printer gives for one case, as text.
std::string Layout(const Case& c, const std::shared_ptr<toolkit::EmojiProvider>& emoji) {
    const Fonts f = MakeFonts(c.face);
    Configure(c, f, emoji);
    std::ostringstream o;
    std::string wrapped = "stale text the wrap must replace";
    std::vector<bool> lines;
    const bool fits = TextPrinter::WrapText(c.text, &wrapped, &lines);
    o << "wrapped " << Escape(wrapped) << "\nfits " << fits << " lines";
    for (bool l : lines) o << ' ' << l;
    // The flags from wrapping must reach the printer before it measures and prints, because
    // Configure left them empty.
    TextPrinter::wrappedLines = lines;
    const engine::Vector2 size = TextPrinter::CalculatePrintedSize(wrapped);
    o << "\nsize";
    Put(o, size.x), Put(o, size.y);
    toolkit::UIGeometry g;
    // The recorded quad count therefore includes this one, and its four corners head the list.
    g.AddQuad(1, 2, 3, 4, 0, 0, 1, 1, engine::Color::red());  // a print appends to what is there
    TextPrinter::Print(wrapped, g);
    o << "\nquads " << g.quadCount();
    for (size_t i = 0; i < g.verts.size(); ++i) {
        // Rows of numbers start with a space. Summary relies on that to leave them out of the
        // record while still counting them in the digest.
        o << "\n ";
        Put(o, g.verts[i].x), Put(o, g.verts[i].y), Put(o, g.verts[i].z), Put(o, g.uvs[i].x), Put(o, g.uvs[i].y);
        Put(o, g.cols[i].r), Put(o, g.cols[i].g), Put(o, g.cols[i].b), Put(o, g.cols[i].a);
    }
    std::vector<engine::Vector3> ev;
    std::vector<engine::Vector2> eu;
    std::vector<engine::Color> ec;
    TextPrinter::PrintEmojis(wrapped, ev, eu, ec);
    o << "\nemojis " << ev.size();
    for (size_t i = 0; i < ev.size(); ++i) {
        o << "\n ";
        Put(o, ev[i].x), Put(o, ev[i].y), Put(o, eu[i].x), Put(o, eu[i].y), Put(o, ec[i].a);
    }
    // False comes first, so the caret places precede the exact ones. Both list sizes are written,
    // as places and indices are separate lists.
    for (bool exact : {false, true}) {
        std::vector<engine::Vector3> pv;
        std::vector<int> pi;
        if (exact)
            TextPrinter::PrintExactCharacterPositions(wrapped, pv, pi);
        else
            TextPrinter::PrintApproximateCharacterPositions(wrapped, pv, pi);
        o << (exact ? "\nexact " : "\ncarets ") << pv.size() << " " << pi.size() << "\n ";
        for (int i : pi) o << ' ' << i;
        for (const engine::Vector3& v : pv) Put(o, v.x), Put(o, v.y);
    }
    o << "\nglyph widths";
    // 0x4E2D is a CJK character and 0x1F600 lies above 0xFFFF, so the lookup is also asked for
    // characters a Latin or bitmap font may lack.
    for (uint32_t ch : {uint32_t('A'), uint32_t('V'), uint32_t(0x4E2D), uint32_t(0x1F600)})
        Put(o, TextPrinter::GetGlyphWidth(ch, 'A'));
    // Takes the text as the case gives it, not the wrapped one.
    o << "\nstripped " << Escape(TextPrinter::StripSymbols(c.text)) << "\n";
    // The fonts die when this function returns, so the static pointers are cleared first. Buffers
    // inside the printer are left alone, which is what the second print of a case is meant to
    // meet.
    TextPrinter::emojiProvider.reset();
    TextPrinter::bitmapFont = nullptr;
    TextPrinter::dynamicFont = nullptr;
    if (f.bitmapGo) engine::GameObject::DestroyImmediate(f.bitmapGo.get());
    return o.str();
}

// Each body gets its line breaks back, so it can equal Summary's result exactly. If the file
// cannot be opened the map is empty, and the size check in the test fails.
std::map<std::string, std::string> ReadRecord() {
    std::map<std::string, std::string> out;
    std::ifstream in(kRecord);
    std::string line, name, body;
    while (std::getline(in, line)) {
        if (line.rfind("== ", 0) == 0) {
            if (!name.empty()) out[name] = body;
            name = line.substr(3), body.clear();
        } else {
            body += line + "\n";
        }
    }
    // No header follows the last case, so it is stored here.
    if (!name.empty()) out[name] = body;
    return out;
}

// The lines that are not lists of numbers, and an FNV-1a digest of all.
std::string Summary(const std::string& layout) {
    uint64_t h = 1469598103934665603ull;
    // The product wraps modulo 2^64, as unsigned arithmetic does. Changing either constant would
    // invalidate each digest in the record.
    for (unsigned char ch : layout) h = (h ^ ch) * 1099511628211ull;
    std::istringstream in(layout);
    std::string line, out;
    // A line such as "quads 5" stays and the rows below it go. Numbers on the size and glyph width
    // lines stay readable, since those lines begin with a word.
    while (std::getline(in, line))
        if (line.empty() || line[0] != ' ') out += line + "\n";
    char buf[32];
    std::snprintf(buf, sizeof buf, "digest %016llx\n", static_cast<unsigned long long>(h));
    return out + buf;
}

// The first differing line, for a readable failure.
std::string FirstDifference(const std::string& want, const std::string& got) {
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
        // Also reached when the texts differ only in a final line break, which getline does not
        // show.
        if (!ha && !hb) return "none";
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(n) + ":\n  recorded: " + (ha ? la : "<end>") +
                   "\n  printed:  " + (hb ? lb : "<end>");
    }
}

}  // namespace

class PrinterLayout : public ToolkitFixture {};

TEST_F(PrinterLayout, EveryCaseMatchesTheRecordedLayoutBitForBit) {
    const auto emoji = std::make_shared<TallEmoji>();
    const std::vector<Case> cases = Cases();
    // Dumping does not end the test; the comparison still runs afterwards.
    if (const char* dump = std::getenv("PRINTER_LAYOUT_DUMP")) {
        std::ofstream out(dump);
        for (const Case& c : cases) out << "== " << c.name << "\n" << Layout(c, emoji);
    }
    // Skips after writing, so a fresh record is not reported as a passed comparison with itself.
    if (std::getenv("PRINTER_LAYOUT_RECORD")) {
        std::ofstream out(kRecord);
        for (const Case& c : cases) out << "== " << c.name << "\n" << Summary(Layout(c, emoji));
        GTEST_SKIP() << "recorded " << kRecord;
    }
    const auto record = ReadRecord();
    // Together with the lookup of each name below, equal sizes mean the record has no entries left
    // over from removed or renamed cases.
    ASSERT_EQ(record.size(), cases.size()) << kRecord;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto it = record.find(c.name);
        ASSERT_NE(it, record.end());
        const std::string first = Layout(c, emoji);
        // If only numbers moved, the difference shown is the digest line; the dump is needed to
        // find the row.
        EXPECT_EQ(Summary(first), it->second) << FirstDifference(it->second, Summary(first));
        // Again, with the printer's buffers and the caches of the last case warm.
        const std::string again = Layout(c, emoji);
        // Compares the full text rather than the summary, so a failure names the very row that
        // changed between the two prints.
        EXPECT_EQ(again, first) << FirstDifference(first, again);
    }
}

// The same text printed at two sizes, then again at the first, through one
// face: per-size caches must not hand one size's glyphs to the other.
TEST_F(PrinterLayout, InterleavedSizesOnOneFaceKeepTheirOwnLayout) {
    Ref<FontFace> font = FontFace::Load(kLatin);
    ASSERT_TRUE(font);
    TextPrinter::bitmapFont = nullptr;
    TextPrinter::dynamicFont = font.get();
    TextPrinter::rectWidth = 150;
    TextPrinter::rectHeight = 1000000;
    TextPrinter::maxLines = 0;
    TextPrinter::hasEmojis = false;
    TextPrinter::alignment = TextPrinter::Alignment::Left;
    // Returns the wrapped text with the x and y of each vertex in turn, so equality covers both
    // line breaks and places.
    auto print = [&](int size) {
        TextPrinter::fontSize = size;
        std::string wrapped;
        TextPrinter::WrapText(kPangram, &wrapped);
        toolkit::UIGeometry g;
        TextPrinter::Print(wrapped, g);
        std::vector<float> xs;
        for (const auto& v : g.verts) xs.push_back(v.x), xs.push_back(v.y);
        return std::make_pair(wrapped, xs);
    };
    const auto small = print(12), large = print(30);
    // The two sizes must wrap differently at width 150, or the equalities below would prove
    // little.
    EXPECT_NE(small.first, large.first);
    EXPECT_EQ(print(12), small);
    EXPECT_EQ(print(30), large);
    EXPECT_EQ(print(12), small);
    // The face is released at the end of the test, so the printer must not keep its pointer.
    TextPrinter::dynamicFont = nullptr;
}
