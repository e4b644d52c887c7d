#pragma once
// The static text printer: measures, wraps and prints text into geometry
// with the settings of the label being drawn (set them with
// UILabel::UpdatePrinterSettings or by hand). Texts arrive as UTF-8; indices
// and lengths are in UTF-16 code units. Markup (with `encoding`): [RRGGBB]
// and [RRGGBBAA] push a colour, [-] pops it, [b] [i] [u] [s] [sub] [sup] [c]
// and their closing forms, [url=...][/url]; "\[" is not special-cased.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "toolkit/render/UIGeometry.h"
#include "toolkit/text/EmojiProvider.h"
#include "toolkit/text/FontFace.h"
#include "toolkit/text/UIFont.h"

namespace toolkit {

class TextPrinter {
public:
    enum class Alignment { Automatic, Left, Center, Right, Justified };
    enum class SymbolStyle { None, Normal, Colored };

    static UIFont* bitmapFont;
    static FontFace* dynamicFont;
    static int fontSize;
    static int spacingX;
    static int spacingY;
    static int rectWidth;   // wrap width in pixels; 0 or less: no wrap
    static int rectHeight;  // 0 or less: no height limit
    static int maxLines;    // 0: no line limit
    static Alignment alignment;
    static bool encoding;
    static SymbolStyle symbolStyle;
    static engine::Color tint;
    // Lines (by number in the wrapped text) that the wrap broke, as opposed
    // to lines ended by a break of the text or by its end: only they are
    // stretched to rectWidth under Justified. WrapText reports them.
    static std::vector<bool> wrappedLines;

    // Emojis: set from the label being printed. With hasEmojis, symbols come
    // from the provider (not the font), draw nothing in the label's own
    // geometry, raise their line's height, and the line's text is aligned to
    // them at the line end.
    enum class EmojiAlignment { Top = 0, Center = 1, Bottom = 2 };
    static bool hasEmojis;
    static std::shared_ptr<EmojiProvider> emojiProvider;
    static EmojiAlignment emojiAlignment;
    // Symbols are parsed at all (emojis, or the font's own symbols).
    static bool parseSymbols() { return hasEmojis || symbolStyle != SymbolStyle::None; }

    // Scale of a bitmap font's glyphs to fontSize; 1 for dynamic fonts.
    static float fontScale();
    static float finalLineHeight() { return static_cast<float>(fontSize + spacingY); }
    static float finalSpacingX() { return static_cast<float>(spacingX); }

    static std::u16string ToUtf16(std::string_view utf8);
    // The same into a buffer the caller keeps (no allocation once it is large enough).
    static void AppendUtf16(std::string_view utf8, std::u16string& out);
    static std::string ToUtf8(std::u16string_view utf16);
    static void AppendUtf8(std::u16string_view utf16, std::string& out);
    // Markup at text[index]: advances index past it and applies it to the
    // colour stack and flags. False (index unchanged) when it is not markup.
    struct Style {
        std::vector<engine::Color> colors;
        bool bold = false, italic = false, underline = false, strike = false, ignoreColor = false;
        int sub = 0;  // 1 sub, 2 sup
        std::u16string url;
    };
    static bool ParseSymbol(const std::u16string& text, size_t& index, Style* style);
    static std::string StripSymbols(const std::string& text);
    // A symbol of the bitmap font that starts at text[index] and fits in length.
    static UIFont::Symbol* GetSymbol(const std::u16string& text, size_t index, size_t length);
    // Advance of one character in pixels (with spacing), 0 when missing.
    static float GetGlyphWidth(uint32_t ch, uint32_t prev);

    // Breaks the text into lines within rectWidth, within rectHeight and
    // maxLines; false when the text was cut. With `wrapped`, one entry per
    // line of the result: true where the wrap ended the line.
    static bool WrapText(const std::string& text, std::string* finalText, std::vector<bool>* wrapped = nullptr);
    static engine::Vector2 CalculatePrintedSize(const std::string& text);
    // Quads in the printer's space: x from 0 to the right, the first line's
    // top at y 0, lines going down.
    static void Print(const std::string& text, UIGeometry& out);
    // One point per caret place (bottom-left of each character, then the end).
    static void PrintApproximateCharacterPositions(const std::string& text, std::vector<engine::Vector3>& verts,
                                                   std::vector<int>& indices);
    // Two points (bottom-left, top-right) per visible character.
    static void PrintExactCharacterPositions(const std::string& text, std::vector<engine::Vector3>& verts,
                                             std::vector<int>& indices);
    // The character under pos, or -1.
    static int GetExactCharacterIndex(const std::vector<engine::Vector3>& verts, const std::vector<int>& indices,
                                      engine::Vector2 pos);
    // The caret place nearest pos.
    static int GetApproximateCharacterIndex(const std::vector<engine::Vector3>& verts, const std::vector<int>& indices,
                                            engine::Vector2 pos);
    // Shifts the vertices of one line for the alignment.
    static void Align(std::vector<engine::Vector3>& verts, size_t from, float lineWidth);
    // Lowers one line's vertices when emojis made it taller than a text line.
    static void EmojiAlign(std::vector<engine::Vector3>& verts, size_t from, float lineHeight);
    // Lays the text out as Print does but adds quads only for emojis.
    static void PrintEmojis(const std::string& text, std::vector<engine::Vector3>& verts,
                            std::vector<engine::Vector2>& uvs, std::vector<engine::Color>& cols);
};

}  // namespace toolkit
