// Script exports of atlases, sprites and textures.

#include <functional>

#include "script/Class.h"
#include "toolkit/UIAtlas.h"
#include "toolkit/UISprite.h"
#include "toolkit/UITexture.h"

using namespace toolkit;

// Exposes atlases, sprites and textures to script. The drawing settings that sprites and textures
// share are registered once on UIBasicSprite, which both name as their base, so their own
// functions add just what differs. Where a name exists both as a property and as an m_ field, the
// property runs the setter and the field merely stores the string.
void RegisterUIAtlas(lua_State* L) {
    // HasSprite reports whether the lookup found something; the sprite's data stays on the C++
    // side.
    script::Class<UIAtlas>(L, "UIAtlas")
        .Base<engine::Behaviour>()
        .Field("pixelSize", &UIAtlas::pixelSize)
        .Method("GetListOfSprites", [](const UIAtlas& a) { return a.GetListOfSprites(); })
        .Method("HasSprite", [](const UIAtlas& a, std::string name) { return a.GetSprite(name) != nullptr; })
        .Method("MarkAsChanged", &UIAtlas::MarkAsChanged)
        .Field("hudShaderName", &UIAtlas::hudShaderName)
        .Field("hudShaderGUID", &UIAtlas::hudShaderGUID)
        .Property("hudMaterial", [](UIAtlas& a) { return engine::Ref<engine::Object>(a.hudMaterial()); });
}

// The drawing settings pass through setters, so the component learns of a change.
// m_isMakePixelPerfectByLoad is a data member and is just stored.
void RegisterUIBasicSprite(lua_State* L) {
    script::Class<UIBasicSprite>(L, "UIBasicSprite")
        .Base<UIWidget>()
        .Property("type", &UIBasicSprite::type, &UIBasicSprite::SetType)
        .Property("fillDirection", &UIBasicSprite::fillDirection, &UIBasicSprite::SetFillDirection)
        .Property("fillAmount", &UIBasicSprite::fillAmount, &UIBasicSprite::SetFillAmount)
        .Property("invert", &UIBasicSprite::invert, &UIBasicSprite::SetInvert)
        .Field("m_isMakePixelPerfectByLoad", &UIBasicSprite::m_isMakePixelPerfectByLoad);
}

// Assigning spriteName or atlas ends in SetSpriteName or SetAtlas, which return early on an equal
// value, so a script may repeat an assignment every frame without marking the widget changed. A
// missing name is passed on as an empty string. onAtlasFinish holds one callback, and a new
// assignment replaces it.
void RegisterUISprite(lua_State* L) {
    script::Class<UISprite>(L, "UISprite")
        .Base<UIBasicSprite>()
        .Property("spriteName", &UISprite::spriteName,
                  [](UISprite& s, std::optional<std::string> n) { s.SetSpriteName(n.value_or("")); })
        .Property(
            "atlas", [](const UISprite& s) { return engine::Ref<UIAtlas>(s.atlas()); },
            [](UISprite& s, UIAtlas* a) { s.SetAtlas(engine::Ref<UIAtlas>(a)); })
        .Property("isValid", &UISprite::isValid)
        .Property("atlasName", &UISprite::atlasName, &UISprite::SetAtlasName)
        .Field("m_atlasName", &UISprite::m_atlasName)
        .Field("atlasLoadType", &UISprite::atlasLoadType)
        .WriteOnlyProperty("onAtlasFinish", [](UISprite& s, std::function<void()> fn) { s.onAtlasFinish = fn; })
        .Field("isResize", &UISprite::isResize)
        .Field("spriteColor", &UISprite::spriteColor)
        .Field("colorChange", &UISprite::colorChange)
        .Property("material", [](const UISprite& s) { return engine::Ref<engine::Object>(s.material()); })
        .Method("getAtlas", &UISprite::getAtlas)
        .Method("saveAtlasName", &UISprite::saveAtlasName)
        .Method("Resize", &UISprite::Resize)
        .Method("GetWidth", &UISprite::GetWidth)
        .Method("GetHight", &UISprite::GetHight);
}

// hasTexture lets script test for a texture without being handed the object. Writing m_textureName
// does not go through SetTextureName, so use textureName where the setter's work is wanted.
void RegisterUITexture(lua_State* L) {
    script::Class<UITexture>(L, "UITexture")
        .Base<UIBasicSprite>()
        .Property("uvRect", &UITexture::uvRect, &UITexture::SetUVRect)
        .Property("hasTexture", [](const UITexture& t) { return t.mainTexture() != nullptr; })
        .Property("textureName", &UITexture::textureName, &UITexture::SetTextureName)
        .Field("m_textureName", &UITexture::m_textureName)
        .Field("m_loadType", &UITexture::m_loadType)
        .Field("m_resource_folder", &UITexture::m_resource_folder)
        .Field("m_reloadOnStart", &UITexture::m_reloadOnStart)
        .Field("tuLoadType", &UITexture::tuLoadType)
        .Method("getTexture", &UITexture::getTexture)
        .Method("saveTextureName", &UITexture::saveTextureName)
        .Method("GetWidth", &UITexture::GetWidth)
        .Method("GetHight", &UITexture::GetHight);
}
