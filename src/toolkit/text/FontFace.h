#pragma once
// A dynamic (outline) font: FreeType measures and rasterises glyphs at any
// pixel size into a shared glyph page texture (white, coverage in alpha).
// A fallback face serves characters this one lacks (CJK behind Latin); its
// glyphs are drawn into this face's page. A full page is followed by a new
// one; a label keeps the page it was printed against.

#include <array>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Assets.h"
#include "engine/Object.h"
#include "engine/Vector2.h"
#include "toolkit/render/PixelTexture.h"

struct FT_FaceRec_;

namespace toolkit {

class FontFace : public engine::Object {
public:
    struct Glyph {
        float advance = 0;
        // Bitmap box in pixels relative to the pen on the baseline (y up).
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        engine::Vector2 uv0, uv1;  // bottom-left and top-right in the page
        FontFace* face = nullptr;  // the face whose page holds it
    };
    struct Metrics {
        float ascender = 0, descender = 0, lineHeight = 0;
        // Pixels from a line's top down to its baseline in a line box of the
        // pixel size: the ink of ordinary letters (ascenders to descenders)
        // centred in the box, and raised so that descenders stay inside it
        // when the ink is taller than the box. Whole pixels.
        float baseline = 0;
    };

    // Null (and a log line) when the file is missing or not a font.
    static engine::Ref<FontFace> Load(const std::string& path, int faceIndex = 0);
    // A face over a font asset's bytes (a bundle's or a shipped font), which
    // it keeps alive; null (and a log line) when FreeType refuses them.
    static engine::Ref<FontFace> FromAsset(const engine::Ref<engine::Font>& font, int faceIndex = 0);
    ~FontFace() override;

    engine::Ref<FontFace> fallback;
    bool HasGlyph(uint32_t codepoint) const;
    // Null when neither this face nor its fallbacks have the character. The
    // record may change at the next ask for another size: read it at once.
    const Glyph* GetGlyph(uint32_t codepoint, int pixelSize) {
        if (const Glyph* g = CachedGlyph(codepoint, pixelSize)) return g;
        return FindGlyph(codepoint, pixelSize);
    }
    Metrics GetMetrics(int pixelSize) const {
        if (pixelSize == mLastMetricsSize) return mLastMetrics;
        return FindMetrics(pixelSize);
    }
    // Inlined where it is asked per character: as a call it spills the
    // caller's pen and widths to memory around every glyph.
    [[gnu::always_inline]] float GetKerning(uint32_t left, uint32_t right, int pixelSize) const {
        float k = 0;
        if (CachedKerning(left, right, pixelSize, &k)) return k;
        return FindKerning(left, right, pixelSize);
    }
    // What the two above answer when the tables at hand already hold it,
    // with no look-up made otherwise (null, false): a loop over characters
    // that asks only these calls nothing. Inlined as the one above.
    [[gnu::always_inline]] const Glyph* CachedGlyph(uint32_t codepoint, int pixelSize) const {
        if (codepoint < mAscii.size() && pixelSize == mAsciiSize && mAscii[codepoint].face) return &mAscii[codepoint];
        return nullptr;
    }
    [[gnu::always_inline]] bool CachedKerning(uint32_t left, uint32_t right, int pixelSize, float* out) const {
        if (!mKerns) {
            *out = 0;
            return true;
        }
        // Most pairs kern by nothing at any size, and the others are asked
        // at the size of the last ask: one look in a table answers both.
        if (left < kAsciiPairs && right < kAsciiPairs && mAsciiKern) {
            const uint32_t at = left * kAsciiPairs + right;
            const uint16_t state = mAsciiKern->state[at];
            if (state == kKernless) {
                *out = 0;
                return true;
            }
            if (state != kKernUnknown && state == pixelSize + 1) {
                *out = mAsciiKern->value[at];
                return true;
            }
        }
        return false;
    }
    // The page glyphs are drawn into now, and a count that changes with it:
    // glyphs fetched before a change are in the previous page.
    PixelTexture* page() const { return mPage.get(); }
    int pageGeneration() const { return mPageGeneration; }
    const std::string& path() const { return mPath; }

private:
    FontFace(std::string name, std::string path);
    bool Rasterise(uint32_t codepoint, int pixelSize, Glyph* out);
    void NewPage();
    uint32_t GlyphIndex(uint32_t codepoint) const;
    const Glyph* FindGlyph(uint32_t codepoint, int pixelSize);
    Metrics FindMetrics(int pixelSize) const;
    float FindKerning(uint32_t left, uint32_t right, int pixelSize) const;
    float Baseline(int pixelSize, const Metrics& m) const;
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    static engine::Ref<FontFace> Make(FT_FaceRec_* face, std::string name, std::string path);
    std::string mPath;
    engine::Ref<engine::Font> mBytes;  // the memory a face from an asset reads
    engine::Ref<PixelTexture> mPage;
    // Looked up once per character printed, so each is kept: drawn glyphs by
    // (character, size), with a direct table for ASCII at the last size
    // asked (copies, one read away); glyph indices by character (ASCII in a table); kerning by
    // (index pair, size), and for ASCII pairs whether the font kerns them at
    // all (a pair of no kerning in font units has none at any size);
    // metrics by size, the last size's at hand. Only the drawn glyphs go
    // with a new page.
    static uint64_t GlyphKey(uint32_t codepoint, int pixelSize) {
        return (uint64_t(codepoint) << 32) | uint32_t(pixelSize);
    }
    std::unordered_map<uint64_t, Glyph> mGlyphs;
    std::array<Glyph, 128> mAscii{};  // copies side by side; no face: not asked yet
    int mAsciiSize = -1;
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
    mutable std::array<uint32_t, 128> mAsciiIndices;
    mutable std::unordered_map<uint32_t, uint32_t> mIndices;
    // Per ASCII pair: not asked yet, no kerning at any size, kerning
    // (value not kept), or the pixel size + 1 whose value `value` keeps.
    static constexpr uint32_t kAsciiPairs = 128;
    static constexpr uint16_t kKernUnknown = 0, kKernless = 0xFFFF, kKerns = 0xFFFE;
    struct AsciiKerning {
        std::array<uint16_t, kAsciiPairs * kAsciiPairs> state{};
        std::array<float, kAsciiPairs * kAsciiPairs> value{};
    };
    mutable std::unique_ptr<AsciiKerning> mAsciiKern;
    mutable std::unordered_map<uint64_t, float> mKerning;
    mutable std::unordered_map<int, Metrics> mMetrics;
    mutable int mLastMetricsSize = -1;
    mutable Metrics mLastMetrics;
    bool mKerns = false;
    std::set<std::pair<uint32_t, int>> mRefused;  // glyphs too large for the page, logged once
    int mShelfX = 1, mShelfY = 1, mShelfH = 0;
    int mPageGeneration = 0;
};

}  // namespace toolkit
