/*
 * Lays out marked-up label text with either a dynamic or a bitmap font: it wraps it, measures it,
 * turns it into quads, and finds the characters near a point. The settings are static and shared,
 * so a caller sets font, size, box and alignment before a call, and sets them alike for calls
 * whose results must match. Measuring, printing, emoji drawing and character positions run through
 * one layout pass that reports glyphs as they come and then each line's end, where the callers
 * align the vertices just added. Wrapping is a separate step that inserts newlines and records
 * which lines it ended, which a later justified print needs in wrappedLines.
 */
#include "toolkit/text/TextPrinter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>

namespace toolkit {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// Both fonts are plain pointers that this code does not keep alive; whoever sets them must see
// that they outlive the calls that use them.
UIFont* TextPrinter::bitmapFont = nullptr;
FontFace* TextPrinter::dynamicFont = nullptr;
int TextPrinter::fontSize = 16;
int TextPrinter::spacingX = 0;
int TextPrinter::spacingY = 0;
// A box this large stands for no box: alignment and justification ignore widths above 100000, so
// text printed with the defaults stays at the left.
int TextPrinter::rectWidth = 1000000;
int TextPrinter::rectHeight = 1000000;
// Zero or less sets no limit by count; the height of the box can still limit the lines.
int TextPrinter::maxLines = 0;
TextPrinter::Alignment TextPrinter::alignment = TextPrinter::Alignment::Left;
bool TextPrinter::encoding = true;
TextPrinter::SymbolStyle TextPrinter::symbolStyle = TextPrinter::SymbolStyle::Normal;
Color TextPrinter::tint = Color::white();
// One entry per line of the text to print, true where the wrap ended the line. Justified layout
// stretches just those lines, so the end of a paragraph keeps its natural spacing; left empty,
// nothing is justified.
std::vector<bool> TextPrinter::wrappedLines;
bool TextPrinter::hasEmojis = false;
std::shared_ptr<EmojiProvider> TextPrinter::emojiProvider;
TextPrinter::EmojiAlignment TextPrinter::emojiAlignment = TextPrinter::EmojiAlignment::Center;

namespace {

// What the layout needs of a glyph, whichever font it came from. A quad that is not drawable, such
// as a space, still moves the pen by its advance.
struct GlyphQuad {
    // Relative to the pen, y up, with the line's top at 0.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Bottom-left and top-right corners in the texture, with V growing upwards.
    Vector2 uv0, uv1;
    float advance = 0;
    bool drawable = false;
};

// The face set directly wins over the one a bitmap font wraps. Null means that glyphs come from
// the bitmap font's own table, if there is one.
FontFace* Dynamic() {
    if (TextPrinter::dynamicFont) return TextPrinter::dynamicFont;
    return TextPrinter::bitmapFont ? TextPrinter::bitmapFont->dynamicFont.get() : nullptr;
}

// The font of one call, looked up once (face, size, baseline, the bitmap
// font's glyph area): per character only the face's own caches remain.
struct GlyphSource {
    // The initialisers read the printer's settings when the object is built, so the settings must
    // be in place by then, and a later change to the font or size is not seen.
    FontFace* dyn = Dynamic();
    UIFont* bf = TextPrinter::bitmapFont;
    int size = TextPrinter::fontSize;
    float asc = 0;  // a dynamic face's baseline below the line's top
    // Stays 1 for a dynamic face, whose glyphs are already rasterised at the wanted size; a bitmap
    // font is scaled from its design size.
    float scale = 1, tw = 0, th = 0;
    int ax = 0, ay = 0, aw = 0, ah = 0;

    GlyphSource() {
        if (dyn) {
            // The baseline keeps the letters, descenders included, in the line.
            asc = dyn->GetMetrics(size).baseline;
        } else if (bf) {
            scale = TextPrinter::fontScale();
            bf->GetGlyphArea(&ax, &ay, &aw, &ah);
            // UVs are fractions of the whole texture. With no texture at hand the glyph area's own
            // size is the divisor instead.
            PixelTexture* tex = bf->texture();
            tw = tex ? static_cast<float>(tex->width()) : static_cast<float>(aw);
            th = tex ? static_cast<float>(tex->height()) : static_cast<float>(ah);
        }
    }

    // Inlined into each pass: through a call its quad goes by memory.
    [[gnu::always_inline]] bool Get(uint32_t cp, GlyphQuad* q) const {
        if (dyn) {
            // The fields are copied out at once because the face may change the record when it is
            // next asked for another size.
            const FontFace::Glyph* g = dyn->GetGlyph(cp, size);
            if (!g) return false;
            q->x0 = static_cast<float>(g->x0), q->x1 = static_cast<float>(g->x1);
            // The glyph's box is relative to the baseline; taking off the baseline's depth makes
            // it relative to the line's top. With a baseline 13 below the top, a box from -3 to 9
            // becomes -16 to -4.
            q->y0 = g->y0 - asc, q->y1 = g->y1 - asc;
            q->uv0 = g->uv0, q->uv1 = g->uv1;
            q->advance = g->advance;
            // An empty box has nothing to draw, and a glyph held in another face's page is left
            // out because its UVs would point into the wrong texture. Both still count for the
            // width.
            q->drawable = g->x1 > g->x0 && g->face == dyn;
            return true;
        }
        if (!bf) return false;
        const UIFont::BitmapGlyph* g = bf->GetGlyph(cp);
        if (!g) return false;
        const float s = scale;
        q->x0 = g->offsetX * s, q->x1 = (g->offsetX + g->width) * s;
        // Offsets in the bitmap font run downwards from the line's top, hence the minus sign. With
        // scale 2, base offset 0, offset 4 and height 10, the quad reaches from -8 down to -28.
        q->y1 = -(g->offsetY - bf->baseOffset) * s, q->y0 = q->y1 - g->height * s;
        // Glyph rows are counted from the texture's top while V grows upwards, so the rows are
        // flipped. In a texture 256 high with the area at 0, a glyph at row 32 that is 32 high
        // gets V from 0.75 to 0.875.
        q->uv0 = {(ax + g->x) / tw, 1.0f - (ay + g->y + g->height) / th};
        q->uv1 = {(ax + g->x + g->width) / tw, 1.0f - (ay + g->y) / th};
        q->advance = g->advance * s;
        q->drawable = g->width > 0 && g->height > 0;
        return true;
    }

    // Advance with kerning after prev and the spacing, 0 when missing.
    float Width(uint32_t cp, uint32_t prev) const {
        // A character the font lacks returns 0 before the spacing is added, as the layout pass
        // also skips it without moving the pen.
        float advance = 0;
        if (dyn) {
            const FontFace::Glyph* g = dyn->GetGlyph(cp, size);
            if (!g) return 0;
            advance = g->advance;
        } else {
            const UIFont::BitmapGlyph* g = bf ? bf->GetGlyph(cp) : nullptr;
            if (!g) return 0;
            advance = g->advance * scale;
        }
        // Kerning applies to dynamic faces only, and a prev of 0 means there is no neighbour to
        // kern with, as at a line's start or after a symbol.
        float k = 0;
        if (dyn && prev) k = dyn->GetKerning(prev, cp, size);
        return advance + k + TextPrinter::finalSpacingX();
    }
};

// Where a symbol may begin: with emojis the provider is asked everywhere;
// a font's symbols can start only at the first unit of one of them, so the
// rest of the text is not matched against the list at all.
struct SymbolProbe {
    bool emoji = false, font = false;
    // One bit per ASCII character in two words: 'a' is 97, so it lies in word 97 >> 6 = 1 at bit
    // 97 & 63 = 33.
    uint64_t ascii[2] = {0, 0};
    std::u16string others;

    // The scratch string is overwritten for every symbol, so it must not hold anything the caller
    // still needs.
    explicit SymbolProbe(std::u16string& scratch) {
        if (!TextPrinter::parseSymbols()) return;
        // Emojis replace the font's symbols altogether, as in GetSymbol: with emojis on and no
        // provider set, no symbol can start anywhere.
        if (TextPrinter::hasEmojis) {
            emoji = static_cast<bool>(TextPrinter::emojiProvider);
            return;
        }
        UIFont* bf = TextPrinter::bitmapFont;
        if (!bf) return;
        for (const UIFont::Symbol& sym : bf->symbols) {
            scratch.clear();
            TextPrinter::AppendUtf16(sym.sequence, scratch);
            // An empty sequence has no first unit to note and can match nothing, so it is passed
            // over.
            if (scratch.empty()) continue;
            const char16_t c = scratch[0];
            if (c < 128)
                ascii[c >> 6] |= uint64_t(1) << (c & 63);
            else
                others.push_back(c);
            font = true;
        }
    }
    // No symbol starts anywhere: the text need not be read as UTF-16.
    bool none() const { return !emoji && !font; }
    // True means only that a match is possible; GetSymbol still has to decide. False is final, so
    // the costlier match can be skipped.
    bool MayStart(char16_t c) const {
        if (emoji) return true;
        if (!font) return false;
        if (c < 128) return (ascii[c >> 6] >> (c & 63)) & 1;
        return others.find(c) != std::u16string::npos;
    }
};

// Buffers kept between calls, so that a print allocates nothing once they
// have grown. A call made while another runs (a provider's filter that
// measures text, say) takes the next set.
struct Scratch {
    std::u16string text, out, unit;
    std::string bytes;  // the wrap's output when it reads ASCII text as it is
    std::vector<bool> lines;
    TextPrinter::Style style;
};

// Lends out a set of buffers for the life of one call, as a stack: the newest lease ends first.
// Pool and depth are plain statics, so printing must stay on one thread.
class ScratchLease {
public:
    ScratchLease() {
        // The pool holds pointers to the sets, so growing it for a nested call moves no set that
        // an outer call is using.
        if (sDepth == sPool.size()) sPool.push_back(std::make_unique<Scratch>());
        mScratch = sPool[sDepth++].get();
    }
    ~ScratchLease() { --sDepth; }
    // A copy would lower the depth twice and hand out a set that is still in use.
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    Scratch& operator*() const { return *mScratch; }
    Scratch* operator->() const { return mScratch; }

private:
    Scratch* mScratch;
    static inline std::vector<std::unique_ptr<Scratch>> sPool;
    static inline size_t sDepth = 0;
};

// The style a pass starts with: the tint, no flags.
void ResetStyle(TextPrinter::Style& s) {
    // The tint sits at the bottom of the colour stack. Code below relies on that: back() is valid
    // with no check, and front() gives the alpha that colour tags multiply with.
    s.colors.clear();
    s.colors.push_back(TextPrinter::tint);
    s.bold = s.italic = s.underline = s.strike = s.ignoreColor = false;
    s.sub = 0;
    s.url.clear();
}

// UTF-16 length of a symbol's sequence (UTF-8), through the scratch.
size_t Utf16Length(const std::string& utf8, std::u16string& scratch) {
    // Replaces whatever the scratch held. Sequences are stored as UTF-8 but the passes step in
    // UTF-16 units, so this is the length to skip after a match.
    scratch.clear();
    TextPrinter::AppendUtf16(utf8, scratch);
    return scratch.size();
}

// Text that is ASCII throughout has the same units in UTF-8 as in UTF-16,
// so with no symbols to match the passes read its bytes where they are.
bool IsAscii(std::string_view s) {
    // Collects the bits of all bytes and tests once at the end: the top bit is set if any byte had
    // it. Empty text counts as ASCII.
    unsigned char any = 0;
    for (const char c : s) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// The passes read UTF-16 text, or bytes that are all ASCII.
template <typename S>
constexpr bool kUtf16 = std::is_same_v<S, std::u16string>;

// Leaves i on the last unit of the character, not after it, so that the caller's ++i moves on and
// i - start + 1 is the length in units.
template <typename S>
inline uint32_t NextCodepoint(const S& t, size_t& i) {
    if constexpr (!kUtf16<S>) {
        return static_cast<unsigned char>(t[i]);
    } else {
        const char16_t c = t[i];
        // A surrogate without its partner is returned as it stands and takes one unit, so reading
        // goes on with the next one.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            ++i;
            return cp;
        }
        return c;
    }
}

// Either case is accepted; -1 marks a character that is no hex digit.
int HexDigit(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads digits units from at on, which the caller must have checked to lie inside the text. Two
// digits become a colour channel from 0 to 1, so "80" gives 128 / 255, about 0.5. On failure out
// is left untouched.
template <typename S>
bool ParseHex(const S& t, size_t at, int digits, float* out) {
    int v = 0;
    for (int k = 0; k < digits; ++k) {
        const int d = HexDigit(t[at + k]);
        if (d < 0) return false;
        v = v * 16 + d;
    }
    *out = v / (digits == 2 ? 255.0f : 1.0f);
    return true;
}

// Characters that a line may break before or after (CJK ideographs, kana,
// full-width forms).
bool BreaksAnywhere(uint32_t c) {
    // Latin text leaves at this test. Hangul syllables and everything from U+20000 up also count
    // as places to break.
    if (c < 0x2E80) return false;
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || c >= 0x20000;
}

// Declared ahead because the walker below calls it; the definition follows in a later block of the
// same unnamed namespace.
template <typename S>
bool ParseMarkup(const S& t, size_t& index, TextPrinter::Style* st);

// One pass over the text, as every printer function lays it out.
template <typename S>
struct Walker {
    using C = typename S::value_type;
    // Text, scratch and probe are held by reference, so a walker must not outlive the call that
    // built it.
    const S& text;
    Scratch& scratch;
    TextPrinter::Style& style;
    const GlyphSource glyphs;
    const SymbolProbe& symbols;
    // The style lives in the scratch to keep its buffers between calls, so whatever the last pass
    // left there is cleared here.
    Walker(const S& t, Scratch& s, const SymbolProbe& probe) : text(t), scratch(s), style(s.style), symbols(probe) {
        ResetStyle(style);
    }

    // onGlyph(index, length, x, lineTop, quad, style, symbol, emoji); onLine(width, lineTop, lineHeight)
    template <typename G, typename L>
    void Run(G&& onGlyph, L&& onLine) {
        // Extra width per space for each line. It stays empty unless the text is justified, and
        // the layout then runs just once.
        std::vector<float> stretch;
        if (Justifies()) {
            // A first pass measures each line and counts its gaps between
            // words; the second widens every gap of a wrapped line alike.
            std::vector<float> widths;
            std::vector<int> gaps;
            Lay(
                nullptr,
                [](size_t, size_t, float, float, const GlyphQuad&, const TextPrinter::Style&, bool,
                   const UIFont::Symbol*) {},
                [&](float w, float, float, int lineGaps) {
                    widths.push_back(w);
                    gaps.push_back(lineGaps);
                });
            const float width = static_cast<float>(TextPrinter::rectWidth);
            for (size_t l = 0; l < widths.size(); ++l) {
                const bool wrapped = l < TextPrinter::wrappedLines.size() && TextPrinter::wrappedLines[l];
                const float extra = width - widths[l];
                stretch.push_back(wrapped && gaps[l] > 0 && extra > 0 ? extra / static_cast<float>(gaps[l]) : 0.0f);
            }
            // The measuring pass ended with whatever tags were still open; without this reset they
            // would colour the start of the real pass.
            ResetStyle(style);
        }
        Lay(stretch.empty() ? nullptr : &stretch, onGlyph,
            [&](float w, float top, float lineHeight, int) { onLine(w, top, lineHeight); });
    }

private:
    // Justifying needs a real box to fill and the wrap's record of its lines; without either the
    // text is laid out as it is.
    static bool Justifies() {
        return TextPrinter::alignment == TextPrinter::Alignment::Justified && TextPrinter::rectWidth > 0 &&
               TextPrinter::rectWidth <= 100000 && !TextPrinter::wrappedLines.empty();
    }

    // With stretch, each line's gaps between words (runs of spaces after the
    // line's first visible character and before another) grow by its entry.
    template <typename G, typename L>
    void Lay(const std::vector<float>* stretch, G&& onGlyph, L&& onLine) {
        // The pen: x grows to the right, y is the current line's top and falls below zero line by
        // line.
        float x = 0, y = 0;
        size_t line = 0;
        int gaps = 0, pendingSpaces = 0;
        bool inked = false;
        auto lineStretch = [&] { return stretch && line < stretch->size() ? (*stretch)[line] : 0.0f; };
        // Before each visible character: the spaces since the previous one
        // become gaps of the line.
        auto visible = [&] {
            // Spaces at a line's start fail the inked test and those at its end are never followed
            // by a visible character, so neither is stretched. Every space of a run counts: two
            // spaces between words grow twice.
            if (inked && pendingSpaces > 0) {
                gaps += pendingSpaces;
                x += lineStretch() * static_cast<float>(pendingSpaces);
            }
            pendingSpaces = 0;
            inked = true;
        };
        const float lh = TextPrinter::finalLineHeight();
        // Height of the current line alone; a tall emoji can raise it, and the next line starts
        // again from the normal height.
        float lineHeight = lh;
        const float sx = TextPrinter::finalSpacingX();
        uint32_t prev = 0;
        FontFace* dyn = glyphs.dyn;
        const int size = glyphs.size;
        for (size_t i = 0; i < text.size(); ++i) {
            const C ch = text[i];
            if (ch == C('\n')) {
                // Each character adds the spacing after itself, so the last one's is taken off the
                // width; the maximum keeps an empty line at 0. The call comes after the line's
                // glyphs, when its width and height are final.
                onLine(std::max(0.0f, x - sx), y, lineHeight, gaps);
                x = 0;
                y -= lineHeight;
                lineHeight = lh;
                prev = 0;
                ++line;
                gaps = pendingSpaces = 0;
                inked = false;
                continue;
            }
            // Other control characters take no room and are not reported.
            if (ch < C(' ')) continue;
            if (TextPrinter::encoding && ch == C('[')) {
                size_t j = i;
                if (ParseMarkup(text, j, &style)) {
                    // The parser leaves j just past the tag, and the loop adds one more. A bracket
                    // that starts no tag falls through and prints as a character.
                    i = j - 1;
                    continue;
                }
            }
            if constexpr (kUtf16<S>) {
                if (symbols.MayStart(ch)) {
                    if (UIFont::Symbol* s = TextPrinter::GetSymbol(text, i, text.size() - i)) {
                        const float sc = TextPrinter::fontScale();
                        GlyphQuad q;
                        q.x0 = s->offsetX * sc, q.x1 = (s->offsetX + s->width) * sc;
                        q.y1 = -s->offsetY * sc, q.y0 = q.y1 - s->height * sc;
                        q.uv0 = s->uv0, q.uv1 = s->uv1, q.advance = s->advance * sc, q.drawable = true;
                        const bool emoji = TextPrinter::hasEmojis;
                        // An emoji taller than the line makes the whole line taller. Glyphs
                        // already reported on it are put right by EmojiAlign, which gets the final
                        // height at the line's end.
                        if (emoji) lineHeight = std::max(lineHeight, static_cast<float>(s->offsetY + s->height));
                        const size_t len = Utf16Length(s->sequence, scratch.unit);
                        visible();
                        onGlyph(i, len, x, y, q, style, true, emoji ? s : nullptr);
                        x += q.advance + sx;
                        // Skips the rest of the sequence, and the next line clears prev so that
                        // the following character does not kern against text that was replaced by
                        // a picture.
                        i += len - 1;
                        prev = 0;
                        continue;
                    }
                }
            }
            const size_t start = i;
            const uint32_t cp = NextCodepoint(text, i);
            GlyphQuad q;
            // A character no font has takes no room, is not reported, and leaves prev as it was.
            if (!glyphs.Get(cp, &q)) continue;
            // Kerning moves the pen before the glyph is reported, so the position handed out
            // already includes it.
            if (dyn && prev) x += dyn->GetKerning(prev, cp, size);
            // Spaces wait here until a visible character follows, but they are still reported
            // below, since carets and underlines need them.
            if (cp == ' ')
                ++pendingSpaces;
            else
                visible();
            onGlyph(start, i - start + 1, x, y, q, style, false, nullptr);
            x += q.advance + sx;
            prev = cp;
        }
        // The last line has no newline to end it, so it is reported here. Text ending in a newline
        // thus reports a further line of width 0, and empty text one such line.
        onLine(std::max(0.0f, x - sx), y, lineHeight, gaps);
    }
};

// Runs pass(walker) over the text: over its own bytes when they are all
// ASCII and no symbol can start, else over its UTF-16 form in the scratch.
template <typename P>
void Walk(const std::string& text, Scratch& scratch, P&& pass) {
    // Built before the text is decoded; it uses the unit buffer, so the decoded text in the other
    // buffer is not disturbed.
    const SymbolProbe symbols(scratch.unit);
    if (symbols.none() && IsAscii(text)) {
        Walker<std::string> w(text, scratch, symbols);
        pass(w);
        return;
    }
    std::u16string& t = scratch.text;
    t.clear();
    TextPrinter::AppendUtf16(text, t);
    Walker<std::u16string> w(t, scratch, symbols);
    pass(w);
}

}  // namespace

float TextPrinter::fontScale() {
    // Scaling applies to bitmap fonts with a usable design size only: a size of 24 with a font
    // made at 16 gives 1.5. A size of 0 would otherwise divide by zero.
    if (Dynamic() || !bitmapFont || bitmapFont->size <= 0) return 1.0f;
    return static_cast<float>(fontSize) / static_cast<float>(bitmapFont->size);
}

std::u16string TextPrinter::ToUtf16(std::string_view s) {
    std::u16string out;
    AppendUtf16(s, out);
    return out;
}

// Well-formed UTF-8 only: an overlong form, a surrogate or a value past
// U+10FFFF is no character, so it must not read as one (an overlong "[" as
// markup). Each maximal ill-formed part becomes one U+FFFD and decoding goes
// on at the byte that broke it, the replacement the Unicode standard
// recommends.
void TextPrinter::AppendUtf16(std::string_view s, std::u16string& out) {
    // Enough for any input: no byte yields more than one unit, and a four-byte sequence yields
    // two.
    out.reserve(out.size() + s.size());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            // A run of ASCII in one step: most texts are mostly ASCII.
            size_t end = i + 1;
            while (end < n && static_cast<unsigned char>(s[end]) < 0x80) ++end;
            const size_t at = out.size();
            out.resize(at + (end - i));
            for (size_t k = i; k < end; ++k)
                out[at + (k - i)] = static_cast<char16_t>(static_cast<unsigned char>(s[k]));
            i = end;
            continue;
        }
        // Zero stays for bytes that cannot lead a sequence: stray continuation bytes, C0 and C1,
        // which could only start overlong forms, and F5 upwards. Such a byte alone becomes one
        // replacement.
        int len = 0;
        uint32_t cp = 0;
        // The range the second byte must fall in; later bytes are 80..BF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, cp = c & 0x0F;
            if (c == 0xE0) lo = 0xA0;  // overlong below U+0800
            if (c == 0xED) hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, cp = c & 0x07;
            if (c == 0xF0) lo = 0x90;  // overlong below U+10000
            if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
        }
        size_t j = i + 1;  // ends at the byte that broke the sequence
        bool ok = len > 0;
        for (int k = 1; ok && k < len; ++k) {
            // Text that ends inside a sequence fails here without a read past its end.
            const unsigned char cc = j < n ? static_cast<unsigned char>(s[j]) : 0;
            ok = j < n && cc >= (k == 1 ? lo : 0x80) && cc <= (k == 1 ? hi : 0xBF);
            if (!ok) break;
            cp = (cp << 6) | (cc & 0x3F);
            ++j;
        }
        if (!ok) {
            out.push_back(u'\uFFFD');
            // The byte that broke the sequence is read again as a start of its own: E2 82 41 gives
            // one U+FFFD and then "A", so no valid character is swallowed.
            i = j;
            continue;
        }
        i = j;
        // Beyond 16 bits a character takes a surrogate pair: U+20000 leaves 0x10000, which splits
        // into D840 and DC00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
}

std::string TextPrinter::ToUtf8(std::u16string_view s) {
    std::string out;
    AppendUtf8(s, out);
    return out;
}

void TextPrinter::AppendUtf8(std::u16string_view s, std::string& out) {
    // A lower bound only: a unit can need up to three bytes, and the string then grows by itself.
    out.reserve(out.size() + s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] < 0x80) {
            // A run of ASCII in one step.
            size_t end = i + 1;
            while (end < s.size() && s[end] < 0x80) ++end;
            const size_t at = out.size();
            out.resize(at + (end - i));
            for (size_t k = i; k < end; ++k) out[at + (k - i)] = static_cast<char>(s[k]);
            // Stops on the run's last unit because the loop adds one.
            i = end - 1;
            continue;
        }
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form, so it becomes U+FFFD and the
            // output stays well formed.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

// Reads one tag at index. On success index moves past it and the style is updated; otherwise both
// stay as they were. st may be null when only the tag's length matters.
bool TextPrinter::ParseSymbol(const std::u16string& t, size_t& index, Style* st) { return ParseMarkup(t, index, st); }

namespace {
template <typename S>
bool ParseMarkup(const S& t, size_t& index, TextPrinter::Style* st) {
    using C = typename S::value_type;
    const size_t n = t.size();
    // The shortest tags have three characters, so anything shorter cannot be one, and the reads at
    // index and the two places after it stay inside the text.
    if (index + 2 >= n || t[index] != C('[')) return false;
    // Compares exactly, case included, and refuses a tag longer than what is left of the text.
    auto is = [&](std::string_view tag) {
        if (n - index < tag.size()) return false;
        for (size_t k = 0; k < tag.size(); ++k)
            if (t[index + k] != C(tag[k])) return false;
        return true;
    };
    struct Flag {
        std::string_view tag;
        bool* flag;
        bool value;
    };
    TextPrinter::Style dummy;
    TextPrinter::Style& s = st ? *st : dummy;
    // These are switches, not a stack: "[b][b]x[/b]" ends bold at the first closing tag.
    const Flag flags[] = {{"[b]", &s.bold, true},         {"[/b]", &s.bold, false},    {"[i]", &s.italic, true},
                          {"[/i]", &s.italic, false},     {"[u]", &s.underline, true}, {"[/u]", &s.underline, false},
                          {"[s]", &s.strike, true},       {"[/s]", &s.strike, false},  {"[c]", &s.ignoreColor, true},
                          {"[/c]", &s.ignoreColor, false}};
    for (const Flag& f : flags) {
        if (!is(f.tag)) continue;
        *f.flag = f.value;
        index += f.tag.size();
        return true;
    }
    if (is("[-]")) {
        // The bottom colour is never popped, so surplus closing tags do no harm and the colour at
        // the back stays readable.
        if (s.colors.size() > 1) s.colors.pop_back();
        index += 3;
        return true;
    }
    if (is("[sub]") || is("[sup]")) {
        // The fourth character tells the two apart: 'b' sets 1 and 'p' sets 2. Either closing tag
        // below returns to 0.
        s.sub = t[index + 3] == C('b') ? 1 : 2;
        index += 5;
        return true;
    }
    if (is("[/sub]") || is("[/sup]")) {
        s.sub = 0;
        index += 6;
        return true;
    }
    if (is("[/url]")) {
        s.url.clear();
        index += 6;
        return true;
    }
    if (is("[url=")) {
        // The address runs to the first closing bracket. Without one this is no tag, and the text
        // is shown as written.
        const size_t close = t.find(C(']'), index + 5);
        if (close == S::npos) return false;
        s.url.assign(t.begin() + static_cast<std::ptrdiff_t>(index + 5),
                     t.begin() + static_cast<std::ptrdiff_t>(close));
        index = close + 1;
        return true;
    }
    for (int digits : {6, 8}) {
        // The closing bracket's place tells the forms apart: at index + 7 for six digits, at index
        // + 9 for eight. The check also keeps the hex reads below within the text.
        if (index + digits + 1 >= n || t[index + digits + 1] != C(']')) continue;
        float r, g, b, a = 1;
        if (!ParseHex(t, index + 1, 2, &r) || !ParseHex(t, index + 3, 2, &g) || !ParseHex(t, index + 5, 2, &b))
            continue;
        if (digits == 8 && !ParseHex(t, index + 7, 2, &a)) continue;
        // The colour's alpha is multiplied by that of the tint at the bottom of the stack, so a
        // faded label fades its coloured parts too: "80" under a tint alpha of 0.5 gives about
        // 0.25.
        const Color base = s.colors.empty() ? Color::white() : s.colors.front();
        s.colors.push_back(Color(r, g, b, a * base.a));
        index += digits + 2;
        return true;
    }
    return false;
}
}  // namespace

// Removes markup tags whether or not encoding is on. Emoji and symbol sequences are not tags and
// stay; the style is parsed along and thrown away.
std::string TextPrinter::StripSymbols(const std::string& text) {
    const std::u16string t = ToUtf16(text);
    std::u16string out;
    Style st;
    for (size_t i = 0; i < t.size();) {
        if (t[i] == u'[' && ParseSymbol(t, i, &st)) continue;
        out.push_back(t[i++]);
    }
    return ToUtf8(out);
}

UIFont::Symbol* TextPrinter::GetSymbol(const std::u16string& text, size_t index, size_t length) {
    // A provider's match returns at once, without the length check below, so callers must allow
    // for one that claims more than the text has left.
    if (hasEmojis) return emojiProvider ? emojiProvider->MatchEmoji(text, index) : nullptr;
    if (!bitmapFont || bitmapFont->symbols.empty()) return nullptr;
    UIFont::Symbol* s = bitmapFont->MatchSymbol(text, index);
    if (!s) return nullptr;
    // The caller is often in the middle of using its own buffers, so the sequence is measured in a
    // set of its own.
    ScratchLease scratch;
    if (Utf16Length(s->sequence, scratch->unit) > length) return nullptr;
    // A width of 0 is taken as not yet resolved: the symbol is validated against the font's atlas
    // first, and passed over if that fails.
    if (s->width == 0 && !s->Validate(bitmapFont->atlas.get())) return nullptr;
    return s;
}

// Looks the font up anew for each call; loops over a text keep one GlyphSource instead.
float TextPrinter::GetGlyphWidth(uint32_t ch, uint32_t prev) { return GlyphSource().Width(ch, prev); }

namespace {
// The wrap of t into out, which has room for twice its units (the wrap adds
// at most one break per character it keeps); n is the length written.
template <typename S>
bool WrapInto(const S& t, typename S::value_type* const out, size_t& n, const SymbolProbe& symbols, Scratch& scratch) {
    using C = typename S::value_type;
    using TP = TextPrinter;
    const int rectWidth = TP::rectWidth, rectHeight = TP::rectHeight, maxLines = TP::maxLines, spacingY = TP::spacingY;
    const bool encoding = TP::encoding;
    n = 0;
    const GlyphSource glyphs;
    // A width of zero or less means that no line is ever too long.
    const float width = rectWidth > 0 ? static_cast<float>(rectWidth) : 1e9f;
    int lineLimit = maxLines > 0 ? maxLines : INT_MAX;
    if (rectHeight > 0) {
        // The last line needs no spacing below it, so one spacing is added to the box first: with
        // a height of 52, a spacing of 2 and lines of 18, 54 / 18 gives 3 lines where 52 / 18
        // would give 2. At least one line is allowed, however low the box.
        const int fit = static_cast<int>(std::floor((rectHeight + spacingY) / TP::finalLineHeight()));
        lineLimit = std::min(lineLimit, std::max(1, fit));
    }
    const float sx = TP::finalSpacingX();
    // The current line's width, and the part of it after the last space. When the line breaks at
    // that space, that part becomes the width of the new line.
    float lineWidth = 0, sinceSpace = 0;
    // An index into the output, not the input, since the space is overwritten there with the
    // break. It is npos when the line has no space to break at.
    size_t lastSpace = std::u16string::npos;
    int lines = 1;
    uint32_t prev = 0;
    TP::Style& st = scratch.style;
    st = TP::Style();
    bool fitted = true;
    // One entry per line begun; the wrap sets it for the lines it ends.
    std::vector<bool>& byWrap = scratch.lines;
    byWrap.assign(1, false);
    auto newLine = [&]() -> bool {
        // Refuses before anything changes, so a caller can stop with the line it has.
        if (lines >= lineLimit) return false;
        ++lines;
        lastSpace = std::u16string::npos;
        prev = 0;
        byWrap.push_back(false);
        return true;
    };
    // A break the wrap makes ends the line before it; out of lines, the wrap
    // ends the last one (the text goes on past it).
    auto wrapBreak = [&]() -> bool {
        if (!newLine()) {
            byWrap.back() = true;
            return false;
        }
        // newLine has already added the new line's entry, so the line that just ended is the one
        // before the last.
        byWrap[byWrap.size() - 2] = true;
        return true;
    };
    FontFace* const dyn = glyphs.dyn;
    const int size = glyphs.size;
    for (size_t i = 0; i < t.size() && fitted; ++i) {
        if constexpr (!kUtf16<S>) {
            // A run of plain characters whose glyphs and kerning the face
            // has at hand, within the line: the steps below with no call.
            if (dyn) {
                while (i < t.size()) {
                    const unsigned char c = static_cast<unsigned char>(t[i]);
                    if (c == '\n' || (encoding && c == '[')) break;
                    const FontFace::Glyph* g = dyn->CachedGlyph(c, size);
                    float k = 0;
                    // Anything not at hand leaves the run for the general steps, which fetch and
                    // cache it; the run can then resume with the next character.
                    if (!g || (prev && !dyn->CachedKerning(prev, c, size, &k))) break;
                    const float w = g->advance + k + sx;
                    // The first character of a line is accepted even when wider than the box, or
                    // the wrap would never get past it. The spacing after the last character does
                    // not count towards the width.
                    if (lineWidth > 0 && lineWidth + w - sx > width) break;
                    out[n++] = static_cast<C>(c);
                    lineWidth += w;
                    if (c == ' ') {
                        lastSpace = n - 1;
                        sinceSpace = 0;
                    } else {
                        sinceSpace += w;
                    }
                    prev = c;
                    ++i;
                }
                // The inner loop may have used up the text; the steps below would read past its
                // end.
                if (i == t.size()) break;
            }
        }
        const C ch = t[i];
        if (ch == C('\n')) {
            // A newline beyond the line limit cuts the text before it, and the last line is not
            // marked as ended by the wrap.
            if (!newLine()) {
                fitted = false;
                break;
            }
            out[n++] = ch;
            lineWidth = sinceSpace = 0;
            continue;
        }
        if (encoding && ch == C('[')) {
            size_t j = i;
            if (ParseMarkup(t, j, &st)) {
                // Tags are copied through at no width, so that printing the wrapped text styles it
                // as before.
                std::copy(t.begin() + i, t.begin() + j, out + n);
                n += j - i;
                i = j - 1;
                continue;
            }
        }
        size_t len = 1;
        float w = 0;
        uint32_t cp = ch;
        UIFont::Symbol* sym = nullptr;
        if constexpr (kUtf16<S>) sym = symbols.MayStart(ch) ? TP::GetSymbol(t, i, t.size() - i) : nullptr;
        if (sym) {
            len = Utf16Length(sym->sequence, scratch.unit);
            w = sym->advance * TP::fontScale() + sx;
        } else {
            size_t k = i;
            // Reads through a copy of the index: i must stay at the character's start for the copy
            // into the output below.
            cp = NextCodepoint(t, k);
            len = k - i + 1;
            w = glyphs.Width(cp, prev);
        }
        if (lineWidth > 0 && lineWidth + w - sx > width) {
            if (ch == C(' ')) {
                // The space itself becomes the break.
                if (!wrapBreak()) {
                    fitted = false;
                    break;
                }
                out[n++] = C('\n');
                lineWidth = sinceSpace = 0;
                continue;
            }
            // Breaks at the last space and moves the whole word down. In a box 50 wide with
            // characters of 10, "aaa bbb" overflows at the second b: the space becomes the break
            // and the new line starts with the width 10 of the first b, before the second is
            // added.
            if (lastSpace != std::u16string::npos && !BreaksAnywhere(cp)) {
                const size_t at = lastSpace;
                if (!wrapBreak()) {
                    // Out of lines: the cut goes at the break too, so the
                    // last line never ends in part of a word.
                    n = at;
                    fitted = false;
                    break;
                }
                out[at] = C('\n');
                lineWidth = sinceSpace;
            } else {
                // No space to go back to, or a character that may start a line itself: the break
                // goes right before it, in the middle of a word too long for a line.
                if (!wrapBreak()) {
                    fitted = false;
                    break;
                }
                out[n++] = C('\n');
                lineWidth = sinceSpace = 0;
            }
        }
        if (len == 1) {
            out[n++] = ch;
        } else {
            // A provider's symbol may claim more than the text has left.
            const size_t take = std::min(len, t.size() - i);
            std::copy(t.begin() + i, t.begin() + i + take, out + n);
            n += take;
        }
        // This may step past the end after an overlong symbol; the loop's condition then ends the
        // wrap.
        i += len - 1;
        lineWidth += w;
        if (ch == C(' ')) {
            lastSpace = n - 1;
            sinceSpace = 0;
        } else {
            sinceSpace += w;
            if (BreaksAnywhere(cp)) {
                // A line may break right after such a character, so an earlier space is no longer
                // the place to go back to.
                lastSpace = std::u16string::npos;
                sinceSpace = 0;
            }
        }
        prev = sym ? 0 : cp;
    }
    return fitted;
}
}  // namespace

// Returns false when the text did not fit its lines; finalText then holds the part that did.
// Either result pointer may be null, for a caller that wants only the answer.
bool TextPrinter::WrapText(const std::string& text, std::string* finalText, std::vector<bool>* wrapped) {
    ScratchLease scratch;
    const SymbolProbe symbols(scratch->unit);
    size_t n = 0;
    bool fitted = false;
    // The result is written into the scratch first: finalText may be the text.
    if (symbols.none() && IsAscii(text)) {
        std::string& out = scratch->bytes;
        // Room for a break with every character, as WrapInto writes through a bare pointer without
        // checking the end.
        out.resize(2 * text.size());
        fitted = WrapInto(text, out.data(), n, symbols, *scratch);
        if (finalText) finalText->assign(out.data(), n);
    } else {
        std::u16string& t = scratch->text;
        t.clear();
        AppendUtf16(text, t);
        std::u16string& out = scratch->out;
        out.resize(2 * t.size());
        fitted = WrapInto(t, out.data(), n, symbols, *scratch);
        if (finalText) {
            finalText->clear();
            AppendUtf8(std::u16string_view(out.data(), n), *finalText);
        }
    }
    // One entry per line of the wrapped text, in the form that wrappedLines needs for a justified
    // print.
    if (wrapped) *wrapped = scratch->lines;
    return fitted;
}

Vector2 TextPrinter::CalculatePrintedSize(const std::string& text) {
    if (text.empty()) return {};
    ScratchLease scratch;
    float maxW = 0, height = 0;
    Walk(text, *scratch, [&](auto& walker) {
        walker.Run([](size_t, size_t, float, float, const GlyphQuad&, const Style&, bool, const UIFont::Symbol*) {},
                   [&](float w, float, float lineHeight) {
                       maxW = std::max(maxW, w);
                       // Summed line by line rather than multiplied, since lines with emojis can
                       // be taller. The spacing below the last line is taken off in the result.
                       height += lineHeight;
                   });
    });
    return {maxW, height - spacingY};
}

// Shifts the vertices from index from on, which must be exactly those of the line. Centred text
// moves by whole pixels to stay sharp: a line of 151 in a box of 200 moves by 24.5, rounded to 25.
// Justified text is not moved.
void TextPrinter::Align(std::vector<Vector3>& verts, size_t from, float lineWidth) {
    float shift = 0;
    if (alignment == Alignment::Center)
        shift = std::round((rectWidth - lineWidth) * 0.5f);
    else if (alignment == Alignment::Right)
        shift = rectWidth - lineWidth;
    if (shift == 0 || rectWidth <= 0 || rectWidth > 100000) return;
    for (size_t i = from; i < verts.size(); ++i) verts[i].x += shift;
}

void TextPrinter::EmojiAlign(std::vector<Vector3>& verts, size_t from, float lineHeight) {
    // The exact comparison works because a line's height starts as this same value and changes
    // only when an emoji raises it.
    if (lineHeight == finalLineHeight() || emojiAlignment == EmojiAlignment::Top) return;
    // The room an emoji added to the line, by which the text is lowered, or by half of it when
    // centred: a line of 30 with a size of 20 at scale 1 moves by 10 or by 5.
    const float d = lineHeight - fontSize * fontScale();
    const float shift = emojiAlignment == EmojiAlignment::Bottom ? d : d * 0.5f;
    for (size_t i = from; i < verts.size(); ++i) verts[i].y -= shift;
}

void TextPrinter::PrintEmojis(const std::string& text, std::vector<Vector3>& verts, std::vector<Vector2>& uvs,
                              std::vector<Color>& cols) {
    if (text.empty()) return;
    ScratchLease scratch;
    size_t lineStart = verts.size();
    const float s = fontScale();
    Walk(text, *scratch, [&](auto& walker) {
        walker.Run(
            [&](size_t, size_t, float x, float y, const GlyphQuad&, const Style&, bool, const UIFont::Symbol* e) {
                // Walks the whole text but emits emojis only, so that their places match the gaps
                // that Print leaves for them.
                if (!e) return;
                const float x0 = x + e->offsetX * s, x1 = x0 + e->width * s;
                float top = y - e->offsetY * s, bottom = top - e->height * s;
                // How far the emoji exceeds the font size, raised here because EmojiAlign lowers
                // the whole line afterwards. At scale 1, with offset 0, height 30 and size 20,
                // bottom alignment lifts by 10 and the line's shift of 10 takes it back. A smaller
                // emoji gives a negative lift and moves down.
                const float lift = e->offsetY * s + e->height - fontSize * s;
                if (emojiAlignment == EmojiAlignment::Bottom) {
                    top += lift, bottom += lift;
                } else if (emojiAlignment == EmojiAlignment::Center) {
                    top += lift * 0.5f, bottom += lift * 0.5f;
                }
                // Corners go bottom-left, top-left, top-right, bottom-right; the UVs below must
                // keep the same order.
                verts.insert(verts.end(), {{x0, bottom, 0}, {x0, top, 0}, {x1, top, 0}, {x1, bottom, 0}});
                uvs.insert(uvs.end(),
                           {{e->uv0.x, e->uv0.y}, {e->uv0.x, e->uv1.y}, {e->uv1.x, e->uv1.y}, {e->uv1.x, e->uv0.y}});
                // White keeps the picture's own colours; neither the tint nor colour tags reach
                // it.
                cols.insert(cols.end(), 4, Color::white());
            },
            [&](float w, float, float lineHeight) {
                Align(verts, lineStart, w);
                EmojiAlign(verts, lineStart, lineHeight);
                lineStart = verts.size();
            });
    });
}

namespace {
// A strike or underline over a glyph's whole advance, from the page's white
// texel. Out of the glyph loop: most text has neither.
[[gnu::noinline]] void AddLine(UIGeometry& out, FontFace& dyn, float x, float y, float advance, bool strike, Color c) {
    const int fontSize = TextPrinter::fontSize;
    const float asc = dyn.GetMetrics(fontSize).baseline;
    const float ly = strike ? y - std::round(fontSize * 0.5f) : y - asc + 2;
    // Half a texel in from the corner is the middle of that texel. Both corners of the quad use
    // the same point, so the line has one even colour.
    const float u = 0.5f / dyn.page()->width(), v = 1.0f - 0.5f / dyn.page()->height();
    out.AddQuad(x, ly - 1, x + advance + TextPrinter::spacingX, ly, u, v, u, v, c);
}
}  // namespace

void TextPrinter::Print(const std::string& text, UIGeometry& out) {
    ScratchLease scratch;
    // The geometry may already hold other quads; alignment must start at those added here.
    size_t lineStart = out.verts.size();
    FontFace* dyn = Dynamic();
    Walk(text, *scratch, [&](auto& walker) {
        // The glyph's quad is written in place (flattened): as a call per
        // glyph it spills the pen to memory around every character.
        walker.Run(
            [&](size_t, size_t, float x, float y, const GlyphQuad& q, const Style& st, bool symbol,
                const UIFont::Symbol* emoji) __attribute__((flatten)) {
                if (emoji) return;  // drawn by the emoji layer; the pen still moves
                Color c = st.colors.back();
                // A symbol that is not to be coloured keeps its own colours and takes only the
                // alpha of the current one.
                if (symbol && symbolStyle != SymbolStyle::Colored) c = Color(1, 1, 1, c.a);
                // Comes last so that it wins over both colour tags and the white of symbols.
                if (st.ignoreColor) c = tint;
                if (q.drawable)
                    out.AddQuad(x + q.x0, y + q.y0, x + q.x1, y + q.y1, q.uv0.x, q.uv0.y, q.uv1.x, q.uv1.y, c);
                // Outside the drawable test, so that a line runs on under spaces. Bitmap fonts
                // have no page to take the white texel from and get no lines.
                if ((st.strike || st.underline) && dyn) AddLine(out, *dyn, x, y, q.advance, st.strike, c);
            },
            [&](float w, float, float lineHeight) {
                // The line's width is known only now, so its quads, strikes and underlines
                // included, are moved together after they were written.
                Align(out.verts, lineStart, w);
                EmojiAlign(out.verts, lineStart, lineHeight);
                lineStart = out.verts.size();
            });
    });
}

// One point per character at its left edge and the bottom of its line, plus one at the end of the
// text, as places for a caret. Indices count UTF-16 units of the text as given, tags included.
void TextPrinter::PrintApproximateCharacterPositions(const std::string& text, std::vector<Vector3>& verts,
                                                     std::vector<int>& indices) {
    ScratchLease scratch;
    size_t lineStart = verts.size();
    const float lh = finalLineHeight();
    float lastX = 0, lastY = 0, lastHeight = lh;
    // Taken from the walker because the length of the UTF-8 string differs once the text is not
    // ASCII.
    size_t units = 0;  // the text's length in UTF-16 units
    Walk(text, *scratch, [&](auto& walker) {
        units = walker.text.size();
        walker.Run(
            [&](size_t i, size_t, float x, float y, const GlyphQuad& q, const Style&, bool, const UIFont::Symbol*) {
                verts.emplace_back(x, y - lh, 0);
                indices.push_back(static_cast<int>(i));
                lastX = x + q.advance;
                lastY = y;
            },
            [&](float w, float, float lineHeight) {
                Align(verts, lineStart, w);
                EmojiAlign(verts, lineStart, lineHeight);
                lastHeight = lineHeight;
                lineStart = verts.size();
            });
    });
    // The closing point comes after the last line was aligned, so it is aligned by itself, with
    // the last character's right edge as the line's width.
    verts.emplace_back(lastX, lastY - lh, 0);
    Align(verts, verts.size() - 1, lastX);
    EmojiAlign(verts, verts.size() - 1, lastHeight);
    indices.push_back(static_cast<int>(units));
}

// Two vertices per character, bottom-left then top-right, but one index: entry 3 belongs to
// vertices 6 and 7. GetExactCharacterIndex relies on this pairing.
void TextPrinter::PrintExactCharacterPositions(const std::string& text, std::vector<Vector3>& verts,
                                               std::vector<int>& indices) {
    ScratchLease scratch;
    size_t lineStart = verts.size();
    const float lh = finalLineHeight();
    Walk(text, *scratch, [&](auto& walker) {
        walker.Run(
            [&](size_t i, size_t, float x, float y, const GlyphQuad& q, const Style&, bool, const UIFont::Symbol*) {
                verts.emplace_back(x, y - lh, 0);
                // The spacing is part of the box, so a point between two characters still hits the
                // left one.
                verts.emplace_back(x + q.advance + spacingX, y, 0);
                indices.push_back(static_cast<int>(i));
            },
            [&](float w, float, float lineHeight) {
                Align(verts, lineStart, w);
                EmojiAlign(verts, lineStart, lineHeight);
                lineStart = verts.size();
            });
    });
}

int TextPrinter::GetExactCharacterIndex(const std::vector<Vector3>& verts, const std::vector<int>& indices,
                                        Vector2 pos) {
    // Pairs are counted from the start of the vectors, so both must hold the result of one print
    // and nothing before it.
    for (size_t i = 0; i < indices.size() && 2 * i + 1 < verts.size(); ++i) {
        const Vector3& a = verts[2 * i];
        const Vector3& b = verts[2 * i + 1];
        // Left and bottom edges belong to the box, right and top do not, so a point on a shared
        // edge hits one character. A point outside all boxes gives -1.
        if (pos.x >= a.x && pos.x < b.x && pos.y >= a.y && pos.y < b.y) return indices[i];
    }
    return -1;
}

int TextPrinter::GetApproximateCharacterIndex(const std::vector<Vector3>& verts, const std::vector<int>& indices,
                                              Vector2 pos) {
    float best = 1e30f;
    int bestIndex = 0;
    // Taken from the current settings, which must be those the positions were printed with.
    const float lh = finalLineHeight();
    for (size_t i = 0; i < verts.size() && i < indices.size(); ++i) {
        // The points lie at the bottom of their line; half a line up is its middle.
        const float dy = pos.y - (verts[i].y + lh * 0.5f);
        const float dx = pos.x - verts[i].x;
        const float d = dy * dy * 1000 + dx * dx;  // the line first, then the place on it
        // Of equally near points the first wins, and with no points at all the answer is 0.
        if (d < best) {
            best = d;
            bestIndex = indices[i];
        }
    }
    return bestIndex;
}

}  // namespace toolkit
