/*
 * Exposes the battle manager to Lua scripts. Most methods are bound directly, while the curve and
 * pause setters go through lambdas that first flatten their Lua tables into rows of text, so the
 * manager itself never handles Lua tables there. Registration only describes the class; the
 * manager is created or fetched when a script calls getInstance.
 */
#include "engine/SwitchableComponent.h"
#include "script/Class.h"
#include "script/LuaRef.h"
#include "system/effects/CBattleManager.h"

namespace {

// Each value of the table is a table of values; those are read through
// their text form (numbers and numeric texts alike).
CBattleManager::TextTable Texts(const script::LuaTable& t) {
    CBattleManager::TextTable out;
    // An argument that is not a table gives an empty result instead of an error, so a script may
    // leave out a curve.
    if (!t.IsTable()) return out;
    t.ForEach([&out](lua_State* L, int, int v) {
        CBattleManager::TextList row;
        if (lua_type(L, v) == LUA_TTABLE) {
            script::LuaRef inner(L, v);
            inner.ForEach([&row](lua_State* L2, int, int iv) {
                lua_pushvalue(L2, iv);  // tolstring converts in place: never the key
                size_t n = 0;
                const char* s = lua_type(L2, -1) == LUA_TNUMBER || lua_type(L2, -1) == LUA_TSTRING
                                    ? lua_tolstring(L2, -1, &n)
                                    : nullptr;
                // A value that is neither number nor string still adds an empty text, so the
                // values after it keep their index in the row.
                row.emplace_back(s ? std::string(s, n) : std::string());
                lua_pop(L2, 1);
            });
        }
        // Likewise an entry that is not a table becomes an empty row, which keeps later rows in
        // place.
        out.push_back(std::move(row));
    });
    return out;
}

}  // namespace

void RegisterCBattleManager(lua_State* L) {
    using B = CBattleManager;
    using T = script::LuaTable;
    script::Class<B>(L, "CBattleManager")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("getInstance", [] { return engine::Ref<B>(B::getInstance()); })
        .StaticProperty(
            "g_instance", [] { return B::g_instance; }, [](engine::Ref<B> b) { B::g_instance = b; })
        .Method("SetDamageList", &B::SetDamageList)
        .Method("IsReadyFollowBlood", &B::IsReadyFollowBlood)
        .Method("loadFollowBlood", &B::loadFollowBlood)
        .Method("setOffsetValue", &B::setOffsetValue)
        .Method("initAnimationCurve",
                [](B& b, T a, T c, T d, T e, T f, T g, T h, T i, T j) {
                    // Arguments pass in script order: offset, alpha and scale curves, self before
                    // other in each pair, then the three sp curves.
                    b.initAnimationCurve(Texts(a), Texts(c), Texts(d), Texts(e), Texts(f), Texts(g), Texts(h), Texts(i),
                                         Texts(j));
                })
        .Method("initPauseList", [](B& b, T a, T c, T d) { b.initPauseList(Texts(a), Texts(c), Texts(d)); })
        .Method("onFollowBlood", &B::onFollowBlood)
        .Method("ClearFollowBlood", &B::ClearFollowBlood);
}
