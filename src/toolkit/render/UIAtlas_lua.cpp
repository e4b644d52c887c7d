/*
 * Binds the atlas to Lua: its sprite names, the change notice and the head-top material.
 */
#include <functional>

#include "script/Class.h"
#include "toolkit/render/UIAtlas.h"

using namespace toolkit;

void RegisterUIAtlas(lua_State* L) {
    // GetListOfSprites goes through a lambda because a member pointer does not carry the default
    // match argument, which scripts never pass.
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
