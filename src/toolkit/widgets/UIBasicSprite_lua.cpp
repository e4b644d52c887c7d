/*
 * Exposes the fill settings of basic sprites to Lua. Type, direction, amount and invert are
 * written through their setters, so a script's fillAmount is clamped to 0..1 and a real change
 * marks the widget.
 */
#include <functional>

#include "script/Class.h"
#include "toolkit/widgets/UIBasicSprite.h"

using namespace toolkit;

void RegisterUIBasicSprite(lua_State* L) {
    script::Class<UIBasicSprite>(L, "UIBasicSprite")
        .Base<UIWidget>()
        .Property("type", &UIBasicSprite::type, &UIBasicSprite::SetType)
        .Property("fillDirection", &UIBasicSprite::fillDirection, &UIBasicSprite::SetFillDirection)
        .Property("fillAmount", &UIBasicSprite::fillAmount, &UIBasicSprite::SetFillAmount)
        .Property("invert", &UIBasicSprite::invert, &UIBasicSprite::SetInvert)
        .Field("m_isMakePixelPerfectByLoad", &UIBasicSprite::m_isMakePixelPerfectByLoad);
}
