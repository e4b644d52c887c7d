#pragma once
// A bitmap font: glyph rectangles in an atlas sprite (or a texture), the
// font's pixel size and baseline, and symbols (sequences drawn as sprites).
// It may instead stand for a dynamic font at a given size.

#include <map>
#include <string>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/render/UIAtlas.h"
#include "toolkit/text/FontFace.h"

namespace toolkit {

class UIFont : public engine::SwitchableComponent {
public:
    struct BitmapGlyph {
        int x = 0, y = 0, width = 0, height = 0;  // in the font's texture area, from its top-left
        int offsetX = 0, offsetY = 0;             // from the pen, down from the line's top
        int advance = 0;
    };
    struct Symbol {
        std::string sequence;  // UTF-8 as typed, e.g. "[#ab]" or ":)"
        std::string spriteName;
        int offsetX = 0, offsetY = 0, width = 0, height = 0, advance = 0;
        engine::Vector2 uv0, uv1;
        // Reads the sprite's rectangle from the atlas; false when missing.
        bool Validate(const UIAtlas* atlas);
    };

    int size = 16;  // pixel size the glyphs were drawn at
    int baseOffset = 0;
    int texWidth = 256, texHeight = 256;  // the area the glyph rectangles refer to
    std::map<uint32_t, BitmapGlyph> glyphs;
    std::vector<Symbol> symbols;

    engine::Ref<UIAtlas> atlas;
    std::string spriteName;            // glyph area inside the atlas; empty: the whole texture
    engine::Ref<UIMaterial> material;  // without an atlas
    engine::Ref<FontFace> dynamicFont;
    int dynamicFontSize = 16;

    bool isDynamic() const { return static_cast<bool>(dynamicFont); }
    PixelTexture* texture() const;
    // The glyph area in the texture, in pixels from the top-left.
    void GetGlyphArea(int* x, int* y, int* w, int* h) const;
    const BitmapGlyph* GetGlyph(uint32_t c) const;
    Symbol* MatchSymbol(const std::u16string& text, size_t offset);

    static void DeclareFields(engine::Fields<UIFont>& f);
    void CopyFrom(const engine::Component& source) override;
};

}  // namespace toolkit
