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
    // Null when neither this face nor its fallbacks have the character.
    const Glyph* GetGlyph(uint32_t codepoint, int pixelSize);
    Metrics GetMetrics(int pixelSize) const;
    float GetKerning(uint32_t left, uint32_t right, int pixelSize) const;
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
    float Baseline(int pixelSize, const Metrics& m) const;
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    static engine::Ref<FontFace> Make(FT_FaceRec_* face, std::string name, std::string path);
    std::string mPath;
    engine::Ref<engine::Font> mBytes;  // the memory a face from an asset reads
    engine::Ref<PixelTexture> mPage;
    // Looked up once per character printed, so each is kept: drawn glyphs by
    // (character, size), with a direct table for ASCII at the last size
    // asked; glyph indices by character; kerning by (index pair, size);
    // metrics by size. Only the drawn glyphs go with a new page.
    static uint64_t GlyphKey(uint32_t codepoint, int pixelSize) {
        return (uint64_t(codepoint) << 32) | uint32_t(pixelSize);
    }
    std::unordered_map<uint64_t, Glyph> mGlyphs;
    std::array<const Glyph*, 128> mAscii{};
    int mAsciiSize = -1;
    mutable std::unordered_map<uint32_t, uint32_t> mIndices;
    mutable std::unordered_map<uint64_t, float> mKerning;
    mutable std::unordered_map<int, Metrics> mMetrics;
    bool mKerns = false;
    std::set<std::pair<uint32_t, int>> mRefused;  // glyphs too large for the page, logged once
    int mShelfX = 1, mShelfY = 1, mShelfH = 0;
    int mPageGeneration = 0;
};

}  // namespace toolkit
