/*
 * Exposes CTextMeshSetValue to Lua with engine::SwitchableComponent as its base. Text can be set
 * through a property or a method, while the remaining methods bind straight to member functions
 * and a few fields are open to scripts directly.
 */
#include "script/Class.h"
#include "system/ui/text/CTextMeshSetValue.h"

void RegisterCTextMeshSetValue(lua_State* L) {
    using C = CTextMeshSetValue;
    // Both text setters take an optional and turn a missing value into the empty string; keep the
    // two lambdas alike.
    script::Class<C>(L, "CTextMeshSetValue")
        .Base<engine::SwitchableComponent>()
        .Property("text", &C::GetText, [](C& c, std::optional<std::string> t) { c.SetText(t.value_or("")); })
        .Method("GetText", &C::GetText)
        .Method("SetText", [](C& c, std::optional<std::string> t) { c.SetText(t.value_or("")); })
        .Method("SetFontSize", &C::SetFontSize)
        .Method("GetFont", &C::GetFont)
        .Method("SetColorHex", &C::SetColorHex)
        .Method("SetColor", &C::SetColor)
        .Method("SaveFont", &C::SaveFont)
        .Method("ClearReference", &C::ClearReference)
        .Method("GetWidth", &C::GetWidth)
        .Method("GetHeight", &C::GetHeight)
        .Field("strFontName", &C::strFontName)
        .Field("tms", &C::tms)
        .Field("shadowOffset", &C::shadowOffset)
        .Field("resetShadow", &C::resetShadow)
        .Field("renderQueue", &C::renderQueue);
}
