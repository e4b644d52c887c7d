/*
 * Exposes UILabel to Lua scripts, mostly by binding its getters and setters directly. Lambdas
 * adapt the rest: a nil text becomes an empty string, raw font pointers are wrapped in references,
 * and the result of AddReplaceWord is dropped. The replacement list crosses over as a copied
 * table, so editing a table that was read changes nothing until it is assigned back.
 */
#include <map>
#include <memory>
#include <string>

#include "script/Class.h"
#include "toolkit/text/EmojiProvider.h"
#include "toolkit/text/UIFont.h"
#include "toolkit/text/UILabel.h"

using namespace toolkit;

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
                // The map sorts by key, so reading the table and assigning it back can change
                // results. With "ab" to "c" added before "a" to "x", the text "ab" becomes "c";
                // after the round trip "a" is applied first and gives "xb".
                std::map<std::string, std::string> out;
                for (const auto& [k, v] : UILabel::replaceWordDic()) out.emplace(k, v);
                return out;
            },
            [](std::map<std::string, std::string> dic) {
                // Replaces the whole list in place. Labels keep the text they already store, as
                // the words are applied only inside SetText.
                UILabel::ReplaceWords& words = UILabel::replaceWordDic();
                words.clear();
                // Empty keys are skipped here because this path does not go through
                // AddReplaceWord, which refuses them.
                for (auto& [k, v] : dic)
                    if (!k.empty()) words.emplace_back(k, v);
            });
}
