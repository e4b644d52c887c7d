/*
 * Binds the text pager to Lua: a script calls checkWordsOutWrap, then reads contentArr and
 * allPages, which keep growing over further calls until clear.
 */
#include "script/Class.h"
#include "system/ui/text/UI_FictionLabelSet.h"

void RegisterUI_FictionLabelSet(lua_State* L) {
    using C = UI_FictionLabelSet;
    script::Class<C>(L, "UI_FictionLabelSet")
        .Base<engine::SwitchableComponent>()
        .Method("checkWordsOutWrap", &C::checkWordsOutWrap)
        .Method("clear", &C::clear)
        .Field("textType", &C::textType)
        .Field("addWordsNum", &C::addWordsNum)
        .Field("allPages", &C::allPages)
        .Field("contentArr", &C::contentArr);
}
