#pragma once
// Engine assets (bundle contents, shipped resources) in the forms the toolkit
// draws with, and the field setters that let view templates in bundles carry
// atlases, fonts and textures by reference ({"ref": id} to another object of
// the bundle). Conversions are shared per source asset, so the widgets of
// many views over one atlas texture or font file share one copy.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Assets.h"
#include "toolkit/render/PixelTexture.h"
#include "toolkit/text/FontFace.h"

namespace toolkit {

class UIAtlas;
class UIFont;
class UILabel;
class UISprite;
class UITexture;

class UIAssetImport {
public:
    // Premultiplied pixels of a texture (alpha-only textures as white);
    // the same object for the same live texture.
    static engine::Ref<PixelTexture> Pixels(const engine::Ref<engine::Texture2D>& texture);
    // A dynamic font over a font asset's bytes; the same face for the same
    // live asset. Null when the bytes are not a font.
    static engine::Ref<FontFace> Face(const engine::Ref<engine::Font>& font);
    // Forgets converted assets that nothing but this cache holds; returns
    // how many went.
    static size_t ReleaseUnused();

    // The template fields that hold converted assets or their own lists (the
    // classes declare them as custom fields; their other fields are plain).
    // Each returns false for a field it does not know or a value of the wrong
    // shape (including a reference to the wrong kind).
    //   UIAtlas  "texture": ref Texture, "sprites": [{name, x, y, width, height,
    //            borderLeft.., paddingLeft..}]
    //   UIFont   "glyphs": [{id or char, x, y, width, height, offsetX, offsetY,
    //            advance}], "symbols": [{sequence, spriteName, offsetX, offsetY,
    //            advance}], "atlas": ref, "texture": ref Texture,
    //            "dynamicFont": ref Font
    //   UISprite "atlas": ref (an object carrying a UIAtlas)
    //   UILabel  "font": ref (an object carrying a UIFont, or a Font)
    //   UITexture "mainTexture": ref Texture
    static bool SetAtlasField(UIAtlas& atlas, const std::string& field, const nlohmann::json& value);
    static bool SetFontField(UIFont& font, const std::string& field, const nlohmann::json& value);
    static bool SetSpriteField(UISprite& sprite, const std::string& field, const nlohmann::json& value);
    static bool SetLabelField(UILabel& label, const std::string& field, const nlohmann::json& value);
    static bool SetTextureField(UITexture& texture, const std::string& field, const nlohmann::json& value);
};

}  // namespace toolkit
