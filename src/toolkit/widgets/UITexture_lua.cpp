/*
 * Exposes UITexture to Lua scripts. Assigning a new textureName drops the old texture and starts a
 * load, while assigning m_textureName only stores the name until getTexture runs.
 */
#include <functional>

#include "script/Class.h"
#include "toolkit/widgets/UITexture.h"

using namespace toolkit;

void RegisterUITexture(lua_State* L) {
    // hasTexture asks mainTexture, so it is also true when the texture comes from an assigned
    // material.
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
