/*
 * Wraps the shared emoji provider in a filter and gives it to the label once, in Start.
 */
#include "system/ui/text/AddFilter.h"

#include <memory>

#include "system/ui/text/DefaultEmojiProvider.h"
#include "toolkit/text/FilterEmojiProvider.h"
#include "toolkit/text/UILabel.h"

void AddFilter::Start() {
    engine::Ref<toolkit::UILabel> label = GetComponent<toolkit::UILabel>();
    if (!label) return;
    label->SetEmojiProvider(std::make_shared<toolkit::FilterEmojiProvider>(
        DefaultEmojiProvider::instance(), [](const std::u16string&, const toolkit::UIFont::Symbol& s) {
            // True keeps the symbol. The match is on a substring, so a longer sequence containing
            // "doge" goes too.
            return s.sequence.find("doge") == std::string::npos;
        }));
}
