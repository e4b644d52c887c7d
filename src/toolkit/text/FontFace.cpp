#include "toolkit/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/Log.h"

namespace toolkit {

namespace {
constexpr int kPageSize = 1024;
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}
std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}
}  // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    int size = 0;
    void SetSize(int px) {
        if (px == size) return;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
        size = px;
    }
};

FontFace::FontFace(std::string name, std::string path)
    : engine::Object(std::move(name)), mImpl(std::make_unique<Impl>()), mPath(std::move(path)) {
    mAsciiIndices.fill(kNoIndex);
}

FontFace::~FontFace() {
    if (mImpl->face) FT_Done_Face(mImpl->face);
}

engine::Ref<FontFace> FontFace::Load(const std::string& path, int faceIndex) {
    FT_Face face = nullptr;
    if (!Library() || FT_New_Face(Library(), path.c_str(), faceIndex, &face) != 0) {
        engine::Log::Error("FontFace: cannot load font " + path);
        return nullptr;
    }
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    return Make(face, name, path);
}

engine::Ref<FontFace> FontFace::FromAsset(const engine::Ref<engine::Font>& font, int faceIndex) {
    if (!font) return nullptr;
    const std::string& bytes = font->GetBytes();
    FT_Face face = nullptr;
    if (!Library() || bytes.empty() ||
        FT_New_Memory_Face(Library(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                           static_cast<FT_Long>(bytes.size()), faceIndex, &face) != 0) {
        engine::Log::Error("FontFace: the font asset '" + font->GetName() + "' is not a font FreeType reads");
        return nullptr;
    }
    engine::Ref<FontFace> f = Make(face, font->GetName(), {});
    f->mBytes = font;
    return f;
}

engine::Ref<FontFace> FontFace::Make(FT_FaceRec_* face, std::string name, std::string path) {
    engine::Ref<FontFace> f(new FontFace(name, std::move(path)));
    f->mImpl->face = face;
    f->mKerns = FT_HAS_KERNING(face);
    f->NewPage();
    return f;
}

void FontFace::NewPage() {
    // The page labels drew from stays as it is (their materials hold it);
    // glyphs wanted from now on are drawn again into the new one.
    mPage = PixelTexture::Create(GetName() + " glyphs", kPageSize, kPageSize);
    // One opaque white texel at the top-left corner (u 0, v 1), where solid
    // quads (underline, strike) sample it; rows count from the bottom.
    mPage->SetPixel(0, kPageSize - 1, engine::Color::white());
    mGlyphs.clear();
    mAscii.fill(Glyph());
    mShelfX = 1, mShelfY = 1, mShelfH = 0;
    ++mPageGeneration;
}

uint32_t FontFace::GlyphIndex(uint32_t codepoint) const {
    if (codepoint < mAsciiIndices.size()) {
        uint32_t& slot = mAsciiIndices[codepoint];
        if (slot == kNoIndex) slot = FT_Get_Char_Index(mImpl->face, codepoint);
        return slot;
    }
    auto it = mIndices.find(codepoint);
    if (it != mIndices.end()) return it->second;
    const uint32_t index = FT_Get_Char_Index(mImpl->face, codepoint);
    mIndices.emplace(codepoint, index);
    return index;
}

bool FontFace::HasGlyph(uint32_t codepoint) const { return GlyphIndex(codepoint) != 0; }

FontFace::Metrics FontFace::FindMetrics(int pixelSize) const {
    auto it = mMetrics.find(pixelSize);
    if (it == mMetrics.end()) {
        mImpl->SetSize(pixelSize);
        const FT_Size_Metrics& m = mImpl->face->size->metrics;
        Metrics out{m.ascender / 64.0f, m.descender / 64.0f, m.height / 64.0f};
        out.baseline = Baseline(pixelSize, out);
        it = mMetrics.emplace(pixelSize, out).first;
    }
    mLastMetricsSize = pixelSize;
    mLastMetrics = it->second;
    return it->second;
}

float FontFace::Baseline(int pixelSize, const Metrics& m) const {
    // The drawn extent of letters that reach the ascender and descender
    // lines, in whichever face of the chain serves them: most fonts' own
    // ascender and descender span more than the pixel size, so a baseline at
    // the ascender put descenders below the line box.
    int top = 0, bottom = 0;
    bool any = false;
    for (char32_t cp : U"bdfhklgjpqy()[]|") {
        for (const FontFace* f = this; f; f = f->fallback.get()) {
            const FT_UInt index = f->GlyphIndex(cp);
            if (index == 0) continue;
            f->mImpl->SetSize(pixelSize);
            if (FT_Load_Glyph(f->mImpl->face, index, FT_LOAD_RENDER) != 0) break;
            const FT_GlyphSlot g = f->mImpl->face->glyph;
            if (g->bitmap.rows == 0) break;
            const int gTop = g->bitmap_top, gBottom = g->bitmap_top - static_cast<int>(g->bitmap.rows);
            top = any ? std::max(top, gTop) : gTop;
            bottom = any ? std::min(bottom, gBottom) : gBottom;
            any = true;
            break;
        }
    }
    if (!any) top = static_cast<int>(std::lround(m.ascender)), bottom = static_cast<int>(std::lround(m.descender));
    const int span = top - bottom;
    const float centred = std::round(top + (pixelSize - span) * 0.5f);
    return std::min(centred, static_cast<float>(pixelSize + bottom));
}

float FontFace::FindKerning(uint32_t left, uint32_t right, int pixelSize) const {
    if (!mKerns) return 0;
    // Glyph indices are 16-bit in every font format FreeType reads.
    const uint32_t li = GlyphIndex(left) & 0xFFFF, ri = GlyphIndex(right) & 0xFFFF;
    uint16_t* state = nullptr;
    if (left < kAsciiPairs && right < kAsciiPairs) {
        if (!mAsciiKern) mAsciiKern = std::make_unique<AsciiKerning>();
        state = &mAsciiKern->state[left * kAsciiPairs + right];
        if (*state == kKernUnknown) {
            FT_Vector units{};
            FT_Get_Kerning(mImpl->face, li, ri, FT_KERNING_UNSCALED, &units);
            *state = units.x == 0 ? kKernless : kKerns;
        }
        if (*state == kKernless) return 0;
    }
    const uint64_t key = (uint64_t(uint32_t(pixelSize)) << 32) | (li << 16) | ri;
    float out = 0;
    if (auto it = mKerning.find(key); it != mKerning.end()) {
        out = it->second;
    } else {
        mImpl->SetSize(pixelSize);
        FT_Vector k{};
        FT_Get_Kerning(mImpl->face, li, ri, FT_KERNING_DEFAULT, &k);
        out = k.x / 64.0f;
        mKerning.emplace(key, out);
    }
    if (state) {
        // Kept for this size unless its stamp would read as another state.
        const bool stamps = pixelSize >= 0 && pixelSize + 1 < kKerns;
        *state = stamps ? static_cast<uint16_t>(pixelSize + 1) : kKerns;
        if (stamps) mAsciiKern->value[left * kAsciiPairs + right] = out;
    }
    return out;
}

bool FontFace::Rasterise(uint32_t codepoint, int pixelSize, Glyph* out) {
    // The first face of the chain that has the character draws it, into this
    // face's page: a label samples one page whatever face served a glyph.
    FontFace* src = this;
    FT_UInt index = 0;
    for (FontFace* f = this; f; f = f->fallback.get()) {
        index = f->GlyphIndex(codepoint);
        if (index != 0) {
            src = f;
            break;
        }
    }
    if (index == 0 && codepoint != ' ') return false;
    src->mImpl->SetSize(pixelSize);
    if (FT_Load_Glyph(src->mImpl->face, index, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot g = src->mImpl->face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    out->advance = g->advance.x / 64.0f;
    out->face = this;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    out->x0 = g->bitmap_left;
    out->y1 = g->bitmap_top;
    out->x1 = out->x0 + w;
    out->y0 = out->y1 - h;
    if (w == 0 || h == 0) return true;
    // A glyph wider or taller than the page (with its one-texel border) fits
    // no shelf; drawing it anyway would write past the page.
    if (w + 2 > kPageSize || h + 2 > kPageSize) {
        if (mRefused.insert({codepoint, pixelSize}).second)
            engine::Log::Error("FontFace: glyph U+" + Hex(codepoint) + " of '" + GetName() + "' at " +
                               std::to_string(pixelSize) + " px is " + std::to_string(w) + "x" + std::to_string(h) +
                               ", larger than the " + std::to_string(kPageSize) + " px glyph page; not drawn");
        return false;
    }
    // Shelf packing; a full page is followed by a new one.
    if (mShelfX + w + 1 > kPageSize) {
        mShelfX = 1;
        mShelfY += mShelfH + 1;
        mShelfH = 0;
    }
    if (mShelfY + h + 1 > kPageSize) NewPage();
    uint32_t* px = mPage->data();
    for (int row = 0; row < h; ++row) {
        const unsigned char* src = bm.buffer + row * bm.pitch;
        uint32_t* dst = px + static_cast<size_t>(mShelfY + row) * kPageSize + mShelfX;
        for (int col = 0; col < w; ++col) {
            const uint32_t a = src[col];
            dst[col] = (a << 24) | (a << 16) | (a << 8) | a;  // premultiplied white
        }
    }
    mPage->Touch();
    const float inv = 1.0f / kPageSize;
    out->uv0 = {mShelfX * inv, 1.0f - (mShelfY + h) * inv};
    out->uv1 = {(mShelfX + w) * inv, 1.0f - mShelfY * inv};
    mShelfX += w + 1;
    mShelfH = std::max(mShelfH, h);
    return true;
}

const FontFace::Glyph* FontFace::FindGlyph(uint32_t codepoint, int pixelSize) {
    const bool ascii = codepoint < mAscii.size();
    const uint64_t key = GlyphKey(codepoint, pixelSize);
    const Glyph* found = nullptr;
    if (auto it = mGlyphs.find(key); it != mGlyphs.end()) {
        found = &it->second;
    } else {
        Glyph g;
        if (mRefused.count({codepoint, pixelSize}) || !Rasterise(codepoint, pixelSize, &g)) return nullptr;
        found = &mGlyphs.emplace(key, g).first->second;  // elements keep their place as the table grows
    }
    if (ascii) {
        if (pixelSize != mAsciiSize) {
            mAscii.fill(Glyph());
            mAsciiSize = pixelSize;
        }
        mAscii[codepoint] = *found;
        return &mAscii[codepoint];
    }
    return found;
}

}  // namespace toolkit
