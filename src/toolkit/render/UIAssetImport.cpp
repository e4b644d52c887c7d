/*
 * Converts engine textures and fonts to the toolkit's own types and fills widget fields from
 * bundle JSON. A setter resolves a reference to an engine object, passes it through one of two
 * caches keyed by source asset, and stores the shared result in the widget. Lists are parsed whole
 * before they replace the old ones, so a rejected value leaves the target as it was. The caches
 * hold strong references to source and product until ReleaseUnused or an engine reset drops them.
 */
#include "toolkit/render/UIAssetImport.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/BundleRefs.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/JsonFields.h"
#include "toolkit/render/UIAtlas.h"
#include "toolkit/text/TextPrinter.h"
#include "toolkit/text/UIFont.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UISprite.h"
#include "toolkit/widgets/UITexture.h"

namespace toolkit {

using engine::Ref;
using nlohmann::json;

namespace {

// Keyed by the source's instance id; the source is held too, so an id is
// never taken for another asset while its entry lives.
template <typename Source, typename Product>
struct Shared {
    struct Entry {
        Ref<Source> source;
        Ref<Product> product;
    };
    std::map<int32_t, Entry> entries;

    template <typename Make>
    Ref<Product> Get(const Ref<Source>& s, Make make) {
        // A null source gives a null product, so the setters can pass on an unresolved reference
        // and test only the result.
        if (!s) return nullptr;
        auto it = entries.find(s->GetInstanceID());
        // The id only finds the entry; the source pointer must match as well, otherwise the asset
        // is converted again and the entry replaced.
        if (it != entries.end() && it->second.source == s && it->second.product) return it->second.product;
        Ref<Product> p = make(*s);
        // A failed conversion is not stored, so the next request for the same source tries again.
        if (p) entries[s->GetInstanceID()] = {s, p};
        return p;
    }
    size_t Prune() {
        size_t n = 0;
        for (auto it = entries.begin(); it != entries.end();) {
            // A count of 1 is the entry's own reference, so no widget or material uses the product
            // any more. Erasing the entry also lets go of the source, which the cache has kept
            // alive until now.
            if (!it->second.product || it->second.product->RefCount() == 1 || !it->second.source) {
                it = entries.erase(it);
                ++n;
            } else {
                ++it;
            }
        }
        return n;
    }
};

// An engine reset drops every object, and with them what was converted.
template <typename S>
S& ClearedOnReset() {
    // One static per cache type, so textures and faces live in separate maps.
    static S s;
    // The initializer runs once, on first use, so each cache registers a single listener however
    // often it is fetched. The lambda can name s without a capture because s is static.
    static const bool listening = [] {
        engine::Engine::Instance().AddResetListener([] { s.entries.clear(); });
        return true;
    }();
    (void)listening;
    return s;
}
Shared<engine::Texture2D, PixelTexture>& Textures() {
    return ClearedOnReset<Shared<engine::Texture2D, PixelTexture>>();
}
Shared<engine::Font, FontFace>& Faces() { return ClearedOnReset<Shared<engine::Font, FontFace>>(); }

// Copies the pixels in stored order: both sides keep the top row first, so no flip is needed. Only
// the channel layout changes, from straight bytes to premultiplied ARGB words.
Ref<PixelTexture> Convert(const engine::Texture2D& t) {
    Ref<PixelTexture> p = PixelTexture::Create(t.GetName(), t.GetWidth(), t.GetHeight());
    if (p->width() != t.GetWidth() || p->height() != t.GetHeight()) return p;  // an empty texture: one clear texel
    const engine::PixelBuffer& src = t.GetPixelData();
    const int bpp = engine::BytesPerPixel(t.GetFormat());
    uint32_t* dst = p->data();
    const size_t n = static_cast<size_t>(t.GetWidth()) * t.GetHeight();
    // Too little source data for the stated size: the result keeps the clear pixels it was created
    // with, and nothing is read past the end.
    if (src.size() < n * static_cast<size_t>(bpp)) return p;
    // Integer premultiply, rounded to nearest by the 127: channel 201 at alpha 128 gives (25728 +
    // 127) / 255 = 101, where plain division would give 100.
    auto pm = [](uint32_t c, uint32_t a) { return (c * a + 127) / 255; };
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* s = &src[i * static_cast<size_t>(bpp)];
        uint32_t r, g, b, a;
        switch (t.GetFormat()) {
            case engine::TextureFormat::Alpha8:
                // White with the source as alpha; after the premultiply all four channels equal
                // that alpha.
                r = g = b = 255, a = s[0];
                break;
            case engine::TextureFormat::RGB24:
                r = s[0], g = s[1], b = s[2], a = 255;
                break;
            default:
                r = s[0], g = s[1], b = s[2], a = s[3];
                break;
        }
        dst[i] = (a << 24) | (pm(r, a) << 16) | (pm(g, a) << 8) | pm(b, a);
    }
    // The loop wrote through data(), which does not move the version by itself.
    p->Touch();
    return p;
}

template <typename T>
Ref<T> Referenced(const json& v) {
    // The cast yields null for an object of another kind, which the setters report as a value of
    // the wrong shape.
    return Ref<T>(dynamic_cast<T*>(engine::BundleRefs::Find(v)));
}

// A component carried by a referenced object (the template's root).
template <typename T>
Ref<T> ReferencedComponent(const json& v) {
    Ref<engine::GameObject> go = Referenced<engine::GameObject>(v);
    return go ? go->GetComponent<T>() : nullptr;
}

// A missing key counts as success and leaves out at its default; only a key that is present but
// unreadable fails.
bool ReadInt(const json& o, const char* key, int& out) {
    auto it = o.find(key);
    return it == o.end() || engine::JsonFields::ReadInt(*it, out);
}

// The name is required, the numbers are optional. On failure s may be partly filled, so callers
// pass a local and drop it.
bool ReadSprite(const json& v, UISpriteData& s) {
    if (!v.is_object() || !v.contains("name") || !engine::JsonFields::ReadString(v["name"], s.name)) return false;
    const std::pair<const char*, int*> ints[] = {
        {"x", &s.x},
        {"y", &s.y},
        {"width", &s.width},
        {"height", &s.height},
        {"borderLeft", &s.borderLeft},
        {"borderRight", &s.borderRight},
        {"borderTop", &s.borderTop},
        {"borderBottom", &s.borderBottom},
        {"paddingLeft", &s.paddingLeft},
        {"paddingRight", &s.paddingRight},
        {"paddingTop", &s.paddingTop},
        {"paddingBottom", &s.paddingBottom},
    };
    // Rectangle, border and padding must all be zero or more; one negative number rejects the
    // sprite.
    for (const auto& [key, out] : ints)
        if (!ReadInt(v, key, *out) || *out < 0) return false;
    return true;
}

// The code point comes from "char" when that key is present, otherwise from a required "id"; with
// both given, "id" is not looked at.
bool ReadGlyph(const json& v, uint32_t& code, UIFont::BitmapGlyph& g) {
    if (!v.is_object()) return false;
    if (auto c = v.find("char"); c != v.end()) {
        std::string ch;
        if (!engine::JsonFields::ReadString(*c, ch)) return false;
        const std::u16string u = TextPrinter::ToUtf16(ch);
        if (u.empty() || u.size() > 2) return false;
        // Two units are joined as a surrogate pair: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A single unit is the code itself.
        code = u.size() == 2 ? 0x10000u + ((u[0] - 0xD800u) << 10) + (u[1] - 0xDC00u) : u[0];
    } else {
        int id = -1;
        if (!v.contains("id") || !engine::JsonFields::ReadInt(v["id"], id) || id < 0 || id > 0x10FFFF) return false;
        code = static_cast<uint32_t>(id);
    }
    const std::pair<const char*, int*> ints[] = {{"x", &g.x},
                                                 {"y", &g.y},
                                                 {"width", &g.width},
                                                 {"height", &g.height},
                                                 {"offsetX", &g.offsetX},
                                                 {"offsetY", &g.offsetY},
                                                 {"advance", &g.advance}};
    for (const auto& [key, out] : ints)
        if (!ReadInt(v, key, *out)) return false;
    // Only the size must not be negative; offsets and advance may be, to shift a glyph left or
    // overlap the next.
    return g.width >= 0 && g.height >= 0;
}

// The sequence must be present and not empty; the sprite name and the metrics may be missing, but
// not of the wrong type.
bool ReadSymbol(const json& v, UIFont::Symbol& s) {
    if (!v.is_object() || !v.contains("sequence") || !engine::JsonFields::ReadString(v["sequence"], s.sequence) ||
        s.sequence.empty())
        return false;
    if (auto it = v.find("spriteName"); it != v.end() && !engine::JsonFields::ReadString(*it, s.spriteName))
        return false;
    return ReadInt(v, "offsetX", s.offsetX) && ReadInt(v, "offsetY", s.offsetY) && ReadInt(v, "advance", s.advance);
}

}  // namespace

Ref<PixelTexture> UIAssetImport::Pixels(const Ref<engine::Texture2D>& texture) {
    return Textures().Get(texture, Convert);
}

Ref<FontFace> UIAssetImport::Face(const Ref<engine::Font>& font) {
    // FromAsset takes the reference itself, so the lambda captures font and ignores the argument
    // Get passes.
    return Faces().Get(font, [&](engine::Font&) { return FontFace::FromAsset(font); });
}

size_t UIAssetImport::ReleaseUnused() { return Textures().Prune() + Faces().Prune(); }

bool UIAssetImport::SetAtlasField(UIAtlas& atlas, const std::string& field, const json& value) {
    if (field == "texture") {
        Ref<PixelTexture> px = Pixels(Referenced<engine::Texture2D>(value));
        if (!px) return false;
        // The pixels are wrapped in a material of the same name; SetSpriteMaterial then notifies
        // the atlas's listeners.
        atlas.SetSpriteMaterial(UIMaterial::Create(px->GetName(), px));
        return true;
    }
    if (field == "sprites") {
        if (!value.is_array()) return false;
        // Built aside, so one bad sprite returns false with the atlas's list untouched.
        std::vector<UISpriteData> list;
        for (const json& s : value) {
            UISpriteData d;
            if (!ReadSprite(s, d)) return false;
            list.push_back(std::move(d));
        }
        // Replacing the list ends the life of the old entries, so pointers obtained from GetSprite
        // before this must be looked up again. The notice goes out after the swap, so listeners
        // already see the new sprites.
        atlas.spriteList = std::move(list);
        atlas.MarkAsChanged();
        return true;
    }
    return false;
}

bool UIAssetImport::SetFontField(UIFont& font, const std::string& field, const json& value) {
    if (field == "glyphs") {
        if (!value.is_array()) return false;
        std::map<uint32_t, UIFont::BitmapGlyph> glyphs;
        for (const json& g : value) {
            uint32_t code = 0;
            UIFont::BitmapGlyph glyph;
            if (!ReadGlyph(g, code, glyph)) return false;
            // When two entries give the same code, the later one wins.
            glyphs[code] = glyph;
        }
        font.glyphs = std::move(glyphs);
        return true;
    }
    if (field == "symbols") {
        if (!value.is_array()) return false;
        std::vector<UIFont::Symbol> symbols;
        for (const json& s : value) {
            UIFont::Symbol sym;
            if (!ReadSymbol(s, sym)) return false;
            symbols.push_back(std::move(sym));
        }
        font.symbols = std::move(symbols);
        return true;
    }
    if (field == "atlas") {
        Ref<UIAtlas> a = ReferencedComponent<UIAtlas>(value);
        if (!a) return false;
        font.atlas = a;
        return true;
    }
    if (field == "texture") {
        Ref<PixelTexture> px = Pixels(Referenced<engine::Texture2D>(value));
        if (!px) return false;
        font.material = UIMaterial::Create(px->GetName(), px);
        return true;
    }
    if (field == "dynamicFont") {
        Ref<FontFace> f = Face(Referenced<engine::Font>(value));
        if (!f) return false;
        font.dynamicFont = f;
        return true;
    }
    return false;
}

bool UIAssetImport::SetSpriteField(UISprite& sprite, const std::string& field, const json& value) {
    if (field != "atlas") return false;
    Ref<UIAtlas> a = ReferencedComponent<UIAtlas>(value);
    if (!a) return false;
    sprite.SetAtlas(a);
    return true;
}

bool UIAssetImport::SetLabelField(UILabel& label, const std::string& field, const json& value) {
    if (field != "font") return false;
    // Tries an object carrying a UIFont first. Any other reference falls through to the font asset
    // path, where something that is not a font ends as null and returns false.
    if (Ref<UIFont> bitmap = ReferencedComponent<UIFont>(value)) {
        label.SetBitmapFont(bitmap);
        return true;
    }
    Ref<FontFace> face = Face(Referenced<engine::Font>(value));
    if (!face) return false;
    label.SetTrueTypeFont(face);
    return true;
}

bool UIAssetImport::SetTextureField(UITexture& texture, const std::string& field, const json& value) {
    if (field == "mainTexture") {
        Ref<PixelTexture> px = Pixels(Referenced<engine::Texture2D>(value));
        if (!px) return false;
        texture.SetMainTexture(px);
        return true;
    }
    return false;
}

}  // namespace toolkit
