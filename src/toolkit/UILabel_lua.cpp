// Script exports of text: labels, the static printer and bitmap fonts.

#include "script/Class.h"

#include <map>
#include <memory>
#include <string>
#include "toolkit/EmojiProvider.h"
#include "toolkit/TextPrinter.h"
#include "toolkit/UIFont.h"
#include "toolkit/UILabel.h"

using namespace toolkit;

// Binds labels, emoji providers, the static text printer and bitmap fonts to script, one function
// per class, on the lua_State it is given. Plain members are bound by pointer; lambdas stand where
// a value changes form on the way, such as a missing text to an empty string, a raw font pointer
// to an engine::Ref, or a string to UTF-16. The printer is exported through statics alone, so what
// one script writes there is what the next user of the printer finds. The word replacements are
// likewise shared by the class and not held per label.
void RegisterUILabel(lua_State* L) {
    script::Class<UILabel>(L, "UILabel")
        .Base<UIWidget>()
        .Property("text", &UILabel::text, [](UILabel& l, std::optional<std::string> t) { l.SetText(t.value_or("")); })
        .Property("processedText", [](UILabel& l) { return l.processedText(); })
        .Field("m_strUIFontName", &UILabel::m_strUIFontName)
        .Field("m_strFontName", &UILabel::m_strFontName)
        .Method("getFont", &UILabel::getFont)
        .Method("saveFont", &UILabel::saveFont)
        .Property("fontSize", &UILabel::fontSize, &UILabel::SetFontSize)
        .Property("spacingX", &UILabel::spacingX, &UILabel::SetSpacingX)
        .Property("spacingY", &UILabel::spacingY, &UILabel::SetSpacingY)
        .Property("alignment", &UILabel::alignment, &UILabel::SetAlignment)
        .Property("overflowMethod", &UILabel::overflowMethod, &UILabel::SetOverflowMethod)
        .Property("maxLineCount", &UILabel::maxLineCount, &UILabel::SetMaxLineCount)
        .Property("supportEncoding", &UILabel::supportEncoding, &UILabel::SetSupportEncoding)
        .Property("textLength", &UILabel::textLength)
        .Property("printedSize", [](UILabel& l) { return l.printedSize(); })
        .Property(
            "bitmapFont", [](const UILabel& l) { return engine::Ref<UIFont>(l.bitmapFont()); },
            [](UILabel& l, UIFont* f) { l.SetBitmapFont(engine::Ref<UIFont>(f)); })
        .Method("GetUrlAtPosition", [](UILabel& l, engine::Vector3 p) { return l.GetUrlAtPosition(p); })
        .Method(
            "GetCharacterIndexAtPosition",
            [](UILabel& l, engine::Vector3 p, bool precise) { return l.GetCharacterIndexAtPosition(p, precise); },
            script::Defaults(true))
        .Method("ProcessText", &UILabel::ProcessText)
        .Method("UpdatePrinterSettings", &UILabel::UpdatePrinterSettings)
        .Property("emojiAlignment", &UILabel::emojiAlignment, &UILabel::SetEmojiAlignment)
        .Property("useEmojis", &UILabel::useEmojis, &UILabel::SetUseEmojis)
        .Property("hasEmojis", &UILabel::hasEmojis)
        .Property("emojiProvider", &UILabel::emojiProvider,
                  [](UILabel& l, std::shared_ptr<EmojiProvider> p) { l.SetEmojiProvider(std::move(p)); })
        .StaticMethod("AddReplaceWord",
                      [](const std::string& key, const std::string& value) { UILabel::AddReplaceWord(key, value); })
        // As a table key -> value; a table set here is applied in key order
        // (a script table has no order of its own).
        .StaticProperty(
            "replaceWordDic",
            [] {
                // Copying into a std::map gives the script one entry per key. emplace keeps the
                // first pair when a key occurs twice, so a list of (a, 1), (a, 2) reads back as a
                // = 1.
                std::map<std::string, std::string> out;
                for (const auto& [k, v] : UILabel::replaceWordDic()) out.emplace(k, v);
                return out;
            },
            [](std::map<std::string, std::string> dic) {
                // This must be a reference: the edits below work on the class's own list, and a
                // copy would be lost on return.
                UILabel::ReplaceWords& words = UILabel::replaceWordDic();
                // Assigning a table replaces the earlier entries instead of merging with them, so
                // an empty table simply clears the list.
                words.clear();
                // The map runs in ascending key order, so "a" goes in before "ab" and "ab" before
                // "b". Empty keys are dropped, as they name no word to look for.
                for (auto& [k, v] : dic)
                    if (!k.empty()) words.emplace_back(k, v);
            });
}

// A provider reaches script as a shared_ptr through the emojiProvider properties of the label and
// the printer; this table lets script query the one it got.
void RegisterEmojiProvider(lua_State* L) {
    script::Class<EmojiProvider>(L, "EmojiProvider").Method("HasEmojis", [](EmojiProvider& p, const std::string& text) {
        // HasEmojis takes UTF-16, so the script's string is converted on each call; keep the
        // result if the same text is asked about often.
        return p.HasEmojis(TextPrinter::ToUtf16(text));
    });
}

// These settings belong to the whole program, and the setters store what they are given without a
// range check. A value stays until something overwrites it, so code that depends on one should set
// it right before use.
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
                          // WrapText delivers its text through an out parameter, which becomes the
                          // return value here. Anything WrapText itself returns is not passed on
                          // to script.
                          std::string out;
                          TextPrinter::WrapText(text, &out);
                          return out;
                      })
        .StaticMethod("CalculatePrintedSize", [](std::string text) { return TextPrinter::CalculatePrintedSize(text); })
        .StaticMethod("StripSymbols", [](std::string text) { return TextPrinter::StripSymbols(text); });
}

// size and spriteName are data members, so writing them stores the value and runs no setter.
// isDynamic has no setter and is read-only to script.
void RegisterUIFont(lua_State* L) {
    script::Class<UIFont>(L, "UIFont")
        .Base<engine::Behaviour>()
        .Field("size", &UIFont::size)
        .Field("spriteName", &UIFont::spriteName)
        .Property("isDynamic", &UIFont::isDynamic)
        .Property(
            "atlas", [](const UIFont& f) { return f.atlas; },
            [](UIFont& f, UIAtlas* a) { f.atlas = engine::Ref<UIAtlas>(a); });
}
