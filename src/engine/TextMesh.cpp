/*
 * Turns a string into a mesh of quads using FreeType's glyph metrics. The setters store a value
 * and set m_dirty; GetMesh then calls Rebuild, so several changes between two reads cost one
 * layout. Rebuild walks the text once in pixels, skipping tags and decoding UTF-8, and shifts and
 * scales the vertices at the end, when the width and height of the whole text are known. The
 * opened font face is kept between rebuilds and dropped when the font changes.
 */
#include "engine/TextMesh.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/ComponentFields.h"

namespace engine {

void TextMesh::DeclareFields(Fields<TextMesh>& f) {
    // Each field goes in through its setter, so a loaded value marks the mesh dirty too. The font
    // is not declared here; CopyFrom carries it over.
    f.Field("text", &TextMesh::m_text, &TextMesh::SetText)
        .Field("fontSize", &TextMesh::m_fontSize, &TextMesh::SetFontSize)
        .Field("characterSize", &TextMesh::m_characterSize, &TextMesh::SetCharacterSize)
        .Field("richText", &TextMesh::m_richText, &TextMesh::SetRichText)
        .Field("anchor", &TextMesh::m_anchor, &TextMesh::SetAnchor)
        .Field("color", &TextMesh::m_color, &TextMesh::SetColor);
}

namespace {

FT_Library Library() {
    // Initialised once, on the first call. A failed start stays null for the rest of the run, and
    // Rebuild then leaves the mesh empty.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// The next code point of UTF-8 text; malformed bytes read as U+FFFD, one each.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = 0;
    uint32_t cp = 0, min = 0;
    if ((b & 0xE0) == 0xC0)
        extra = 1, cp = b & 0x1F, min = 0x80;
    else if ((b & 0xF0) == 0xE0)
        extra = 2, cp = b & 0x0F, min = 0x800;
    else if ((b & 0xF8) == 0xF0)
        extra = 3, cp = b & 0x07, min = 0x10000;
    else
        return 0xFFFD;
    // j runs ahead while i stays just past the lead byte, so a broken sequence uses up one byte
    // and the rest is decoded afresh: E2 82 41 reads as U+FFFD, U+FFFD, 'A'.
    size_t j = i;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) return 0xFFFD;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
    }
    // min refuses overlong forms, such as C0 80 for 0. Surrogates and values past U+10FFFF are
    // refused as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    i = j;
    return cp;
}

// Length of a rich-text tag at s[i], or 0 when none starts there.
size_t TagLength(std::string_view s, size_t i) {
    if (s[i] != '<') return 0;
    const size_t close = s.find('>', i + 1);
    if (close == std::string_view::npos) return 0;
    std::string_view name = s.substr(i + 1, close - i - 1);
    if (!name.empty() && name[0] == '/') name.remove_prefix(1);
    const size_t eq = name.find('=');
    const bool hasValue = eq != std::string_view::npos;
    if (hasValue) name = name.substr(0, eq);
    const bool valueTag = name == "color" || name == "size";
    const bool plainTag = name == "b" || name == "i";
    // close is at least i + 1, so this index is in range.
    const bool closing = s[i + 1] == '/';
    if (plainTag && !hasValue) return close - i + 1;
    // A value tag needs its value unless it closes: "<color=red>" gives 11 and "</color>" gives 8,
    // while a bare "<color>" gives 0 and is laid out as text.
    if (valueTag && (hasValue || closing)) return close - i + 1;
    return 0;
}

}  // namespace

struct TextMesh::Face {
    Ref<Font> font;  // keeps the bytes FreeType reads alive
    FT_Face face = nullptr;
    // The body runs before the members are destroyed, so the face is closed while the font is
    // still held.
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

TextMesh::TextMesh() : m_mesh(MakeRef<Mesh>("TextMesh")) {}
// Defined here because the unique_ptr needs the complete Face to delete it.
TextMesh::~TextMesh() = default;

void TextMesh::SetText(std::string text) {
    if (text == m_text) return;
    m_text = std::move(text);
    m_dirty = true;
}

void TextMesh::SetFont(Ref<Font> font) {
    // Setting the same font again keeps the opened face.
    if (font.get() == m_font.get()) return;
    m_font = std::move(font);
    m_face.reset();
    m_dirty = true;
}

void TextMesh::SetFontSize(int size) {
    // Negative sizes become 0, which Rebuild takes as kDefaultFontSize.
    m_fontSize = std::max(0, size);
    m_dirty = true;
}

void TextMesh::SetCharacterSize(float size) {
    m_characterSize = size;
    m_dirty = true;
}

void TextMesh::SetColor(Color c) {
    // The color is written into every vertex, so a change needs a rebuild.
    m_color = c;
    m_dirty = true;
}

void TextMesh::SetAnchor(TextAnchor a) {
    m_anchor = a;
    m_dirty = true;
}

void TextMesh::SetRichText(bool on) {
    m_richText = on;
    m_dirty = true;
}

const Mesh& TextMesh::GetMesh() {
    // A destroyed font counts as none.
    if (m_face && !m_font) {
        // m_font can turn null without SetFont being called. The leftover face is the sign of it,
        // and dropping the face makes this happen once.
        m_face.reset();
        m_dirty = true;
    }
    if (m_dirty) Rebuild();
    return *m_mesh;
}

void TextMesh::Rebuild() {
    // Cleared before the early returns below: they leave an empty mesh that is not tried again
    // until something marks it dirty.
    m_dirty = false;
    Mesh& mesh = *m_mesh;
    mesh.vertices.clear();
    mesh.uv.clear();
    mesh.colors.clear();
    mesh.normals.clear();
    mesh.triangles.clear();
    if (!m_font || m_text.empty() || !Library()) return;
    if (!m_face) {
        auto f = std::make_unique<Face>();
        f->font = m_font;
        const std::string& bytes = m_font->GetBytes();
        if (FT_New_Memory_Face(Library(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                               static_cast<FT_Long>(bytes.size()), 0, &f->face) != 0) {
            f->face = nullptr;
        }
        // Stored even when opening failed: the null handle makes later rebuilds return below
        // instead of parsing the same bytes again.
        m_face = std::move(f);
    }
    FT_Face face = m_face->face;
    if (!face) return;
    const int px = m_fontSize > 0 ? m_fontSize : kDefaultFontSize;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px)) != 0) return;
    // FreeType gives these metrics in 1/64 pixel, so 832 is 13 pixels.
    const float ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    const float lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;

    // Pixels, y up, the first line's top at 0.
    float penX = 0, width = 0;
    int lines = 1;
    const std::string_view text = m_text;
    for (size_t i = 0; i < text.size();) {
        if (m_richText) {
            if (const size_t tag = TagLength(text, i)) {
                i += tag;
                continue;
            }
        }
        const uint32_t cp = NextCodePoint(text, i);
        if (cp == '\n') {
            width = std::max(width, penX);
            penX = 0;
            ++lines;
            continue;
        }
        const FT_UInt index = FT_Get_Char_Index(face, cp);
        // Index 0 means the font has no glyph for the character. It is skipped without moving the
        // pen.
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) continue;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        // A space has an empty box: no quad, but the advance below still counts.
        if (m.width > 0 && m.height > 0) {
            // With an ascender of 13 and a line height of 16, the baselines lie at -13, -29, -45.
            const float baseline = -ascender - static_cast<float>(lines - 1) * lineHeight;
            const float x0 = penX + static_cast<float>(m.horiBearingX) / 64.0f;
            const float x1 = x0 + static_cast<float>(m.width) / 64.0f;
            const float y1 = baseline + static_cast<float>(m.horiBearingY) / 64.0f;
            const float y0 = y1 - static_cast<float>(m.height) / 64.0f;
            const auto base = static_cast<int32_t>(mesh.vertices.size());
            // Corners run lower left, upper left, upper right, lower right; the two triangles
            // share the diagonal from base to base + 2.
            mesh.vertices.insert(mesh.vertices.end(), {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}});
            mesh.triangles.insert(mesh.triangles.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
        }
        penX += static_cast<float>(face->glyph->advance.x) / 64.0f;
    }
    // The last line has no "\n" to record its width.
    width = std::max(width, penX);
    const float height = static_cast<float>(lines) * lineHeight;

    // The enum runs row by row, three to a row: LowerCenter (7) is column 1, row 2, so the box
    // moves left by half its width and up by its full height.
    const int column = static_cast<int>(m_anchor) % 3, row = static_cast<int>(m_anchor) / 3;
    const float dx = column == 0 ? 0 : column == 1 ? -width / 2 : -width;
    const float dy = row == 0 ? 0 : row == 1 ? height / 2 : height;
    const float scale = m_characterSize / 10.0f;
    for (Vector3& v : mesh.vertices) v = Vector3((v.x + dx) * scale, (v.y + dy) * scale, 0);
    mesh.colors.assign(mesh.vertices.size(), m_color);
}

void TextMesh::CopyFrom(const Component& source) {
    Component::CopyFrom(source);
    if (const auto* t = dynamic_cast<const TextMesh*>(&source)) {
        SetFont(t->m_font);
        // SetFont returns early when both already share a font, so the flag is set here in any
        // case.
        m_dirty = true;
    }
}

}  // namespace engine
