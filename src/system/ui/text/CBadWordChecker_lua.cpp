/*
 * Exports the word checker to the scripts, which can use the shared instance, replace it through
 * g_instance or construct one of their own with its own list.
 */
#include "script/Class.h"
#include "system/ui/text/CBadWordChecker.h"

#include <memory>
#include <optional>
#include <string>

void RegisterCBadWordChecker(lua_State* L) {
    using M = CBadWordChecker;
    using P = std::shared_ptr<M>;
    using Text = std::optional<std::string>;
    // InitWord without an argument asks for the server's list. loadState reads as the text from
    // GetLoadState, not as the enum's number, and has no setter.
    script::Class<M>(L, "CBadWordChecker")
        .Constructor<>()
        .StaticMethod("getInstance", &M::getInstance)
        .StaticProperty(
            "g_instance", [] { return M::g_instance; }, [](P p) { M::g_instance = std::move(p); })
        .Method(
            "InitWord", [](M& m, bool useLocal) { m.InitWord(useLocal); }, script::Defaults(false))
        .Method("replaceBadWord", [](M& m, Text t) { return m.replaceBadWord(t); })
        .Method("HasBadWord", [](M& m, Text t) { return m.HasBadWord(t); })
        .Method("IndexOfFirstBadWord", [](M& m, Text t) { return m.IndexOfFirstBadWord(t); })
        .Method("CheckStrType", [](M& m, Text t) { return m.CheckStrType(t); })
        .Method("GetStrLen", [](M& m, Text t) { return m.GetStrLen(t); })
        .Property("loadState", &M::GetLoadState);
}
