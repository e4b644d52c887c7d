/*
 * Exposes UISprite to Lua scripts: properties such as atlasName and atlas run the class's setters,
 * while fields write the member directly. Assigning m_atlasName therefore runs none of
 * SetAtlasName's code.
 */
#include <functional>

#include "script/Class.h"
#include "toolkit/render/UIAtlas.h"
#include "toolkit/widgets/UISprite.h"

using namespace toolkit;

void RegisterUISprite(lua_State* L) {
    // A nil spriteName reaches SetSpriteName as an empty string. The atlas and material getters
    // wrap the raw pointer in a Ref, so a script holds a reference rather than a bare pointer.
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
