/*
 * Resolves what a font draws from: its texture, the glyph area within it, single glyphs, and
 * symbols matched in text. A dynamic font takes precedence over the atlas, and the atlas over the
 * material.
 */
#include "toolkit/text/UIFont.h"

#include "engine/ComponentFields.h"
#include "toolkit/render/UIAssetImport.h"
#include "toolkit/text/TextPrinter.h"

namespace toolkit {

// Texture rows count down from the top while v counts up, hence the 1 minus. In a 256x256 texture,
// a 16x16 sprite at (32, 64) gives uv0 (0.125, 0.6875) and uv1 (0.1875, 0.75). An advance of 0
// means unset and takes the sprite's width; later calls keep that value.
bool UIFont::Symbol::Validate(const UIAtlas* a) {
    const UISpriteData* s = a ? a->GetSprite(spriteName) : nullptr;
    PixelTexture* tex = a ? a->texture() : nullptr;
    if (!s || !tex) return false;
    width = s->width;
    height = s->height;
    if (advance == 0) advance = width;
    uv0 = {static_cast<float>(s->x) / tex->width(), 1.0f - static_cast<float>(s->y + s->height) / tex->height()};
    uv1 = {static_cast<float>(s->x + s->width) / tex->width(), 1.0f - static_cast<float>(s->y) / tex->height()};
    return true;
}

PixelTexture* UIFont::texture() const {
    if (dynamicFont) return dynamicFont->page();
    if (atlas) return atlas->texture();
    return material ? material->mainTexture.get() : nullptr;
}

void UIFont::GetGlyphArea(int* x, int* y, int* w, int* h) const {
    const UISpriteData* s = atlas ? atlas->GetSprite(spriteName) : nullptr;
    PixelTexture* tex = texture();
    // Without a sprite the area is the whole texture, or the declared texWidth by texHeight when
    // there is no texture either.
    if (s) {
        *x = s->x, *y = s->y, *w = s->width, *h = s->height;
    } else {
        *x = 0, *y = 0, *w = tex ? tex->width() : texWidth, *h = tex ? tex->height() : texHeight;
    }
}

const UIFont::BitmapGlyph* UIFont::GetGlyph(uint32_t c) const {
    auto it = glyphs.find(c);
    return it == glyphs.end() ? nullptr : &it->second;
}

UIFont::Symbol* UIFont::MatchSymbol(const std::u16string& text, size_t offset) {
    // The first match in list order wins, so ":)" placed before ":))" hides the longer one. An
    // empty sequence is skipped because it would match at every offset. The offset must not exceed
    // the text's length, or compare throws.
    for (Symbol& s : symbols) {
        const std::u16string seq = TextPrinter::ToUtf16(s.sequence);
        if (!seq.empty() && text.compare(offset, seq.size(), seq) == 0) return &s;
    }
    return nullptr;
}

void UIFont::DeclareFields(engine::Fields<UIFont>& f) {
    f.Field("size", &UIFont::size)
        .Min(1)
        .Field("baseOffset", &UIFont::baseOffset)
        .Field("texWidth", &UIFont::texWidth)
        .Min(1)
        .Field("texHeight", &UIFont::texHeight)
        .Min(1)
        .Field("spriteName", &UIFont::spriteName)
        .Field("dynamicFontSize", &UIFont::dynamicFontSize)
        .Min(1)
        .Custom("glyphs", &UIAssetImport::SetFontField)
        .Custom("symbols", &UIAssetImport::SetFontField)
        .Custom("atlas", &UIAssetImport::SetFontField)
        .Custom("texture", &UIAssetImport::SetFontField)
        .Custom("dynamicFont", &UIAssetImport::SetFontField);
}

void UIFont::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    // The cast is unchecked, so source must be a UIFont.
    const auto& o = static_cast<const UIFont&>(source);
    glyphs = o.glyphs;
    symbols = o.symbols;
    atlas = o.atlas;
    material = o.material;
    dynamicFont = o.dynamicFont;
}

}  // namespace toolkit
