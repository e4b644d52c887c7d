/*
 * Lets Lua scripts measure, wrap and strip text through the static text printer. The properties
 * read and write the same shared statics the C++ side uses, so a script sets the size, rectangle
 * and emoji values before it wraps or measures, and a later writer replaces them. The font,
 * spacing, line limit and markup switch have no binding here, so the calls run with whatever
 * values those statics hold.
 */
#include <map>
#include <memory>
#include <string>

#include "script/Class.h"
#include "toolkit/text/EmojiProvider.h"
#include "toolkit/text/TextPrinter.h"

using namespace toolkit;

void RegisterTextPrinter(lua_State* L) {
    script::Class<TextPrinter>(L, "TextPrinter")
        .StaticProperty(
            "fontSize", [] { return TextPrinter::fontSize; }, [](int s) { TextPrinter::fontSize = s; })
        .StaticProperty(
            "rectWidth", [] { return TextPrinter::rectWidth; }, [](int w) { TextPrinter::rectWidth = w; })
        .StaticProperty(
            "rectHeight", [] { return TextPrinter::rectHeight; }, [](int h) { TextPrinter::rectHeight = h; })
        // The emoji settings a label's UpdatePrinterSettings writes.
        .StaticProperty(
            "hasEmojis", [] { return TextPrinter::hasEmojis; }, [](bool on) { TextPrinter::hasEmojis = on; })
        .StaticProperty(
            "emojiProvider", [] { return TextPrinter::emojiProvider; },
            [](std::shared_ptr<EmojiProvider> p) { TextPrinter::emojiProvider = std::move(p); })
        .StaticProperty(
            "emojiAlignment", [] { return TextPrinter::emojiAlignment; },
            [](TextPrinter::EmojiAlignment a) { TextPrinter::emojiAlignment = a; })
        .StaticMethod("WrapText",
                      [](std::string text) {
                          // Only the text goes back to the script: the result that tells whether
                          // it was cut is dropped, and no per-line wrap flags are requested.
                          std::string out;
                          TextPrinter::WrapText(text, &out);
                          return out;
                      })
        .StaticMethod("CalculatePrintedSize", [](std::string text) { return TextPrinter::CalculatePrintedSize(text); })
        .StaticMethod("StripSymbols", [](std::string text) { return TextPrinter::StripSymbols(text); });
}
