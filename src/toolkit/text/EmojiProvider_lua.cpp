/*
 * Lets Lua ask a provider whether a text holds emojis, converting the script's string to the
 * UTF-16 the provider takes.
 */
#include <map>
#include <memory>
#include <string>

#include "script/Class.h"
#include "toolkit/text/EmojiProvider.h"
#include "toolkit/text/TextPrinter.h"

using namespace toolkit;

void RegisterEmojiProvider(lua_State* L) {
    script::Class<EmojiProvider>(L, "EmojiProvider").Method("HasEmojis", [](EmojiProvider& p, const std::string& text) {
        return p.HasEmojis(TextPrinter::ToUtf16(text));
    });
}
