#include "system/ui/text/UI_FictionLabelSet.h"

#include <re2/re2.h>

#include "engine/ComponentFields.h"
#include "toolkit/text/TextPrinter.h"

void UI_FictionLabelSet::DeclareFields(engine::Fields<UI_FictionLabelSet>& f) {
    // Set on the screen that carries it.
    f.Field("uiLabel", &UI_FictionLabelSet::uiLabel);
    f.Field("textType", &UI_FictionLabelSet::textType).Field("addWordsNum", &UI_FictionLabelSet::addWordsNum);
}

using toolkit::TextPrinter;

void UI_FictionLabelSet::Awake() { uiLabel = GetComponent<toolkit::UILabel>(); }

void UI_FictionLabelSet::clear() {
    allPages = 0;
    strOut.clear();
    contentArr.clear();
}

namespace {
// A cut never lands inside a surrogate pair.
size_t Cut(const std::u16string& t, size_t at) {
    if (at > 0 && at < t.size() && t[at] >= 0xDC00 && t[at] <= 0xDFFF && t[at - 1] >= 0xD800 && t[at - 1] <= 0xDBFF)
        ++at;
    return at;
}
}  // namespace

void UI_FictionLabelSet::checkWordsOutWrap(const std::string& str, int type) {
    if (!uiLabel) return;
    static const RE2 cjk("[\\x{4e00}-\\x{9fa5}]");
    std::u16string text = TextPrinter::ToUtf16(str);
    for (;;) {
        const std::string utf8 = TextPrinter::ToUtf8(text);
        if (!RE2::PartialMatch(utf8, cjk)) break;
        textType = type;
        uiLabel->UpdatePrinterSettings();
        TextPrinter::rectHeight = static_cast<int>(uiLabel->localSize().y);
        std::string page;
        const bool fits = TextPrinter::WrapText(utf8, &page);
        strOut = page;
        contentArr.push_back(page);
        ++allPages;
        if (fits) break;
        const long long L = static_cast<long long>(text.size());
        const long long O = static_cast<long long>(TextPrinter::ToUtf16(page).size());
        const long long N = addWordsNum > 0 ? addWordsNum : 0;
        long long from = L - O > N ? O - N : L - N;
        // A page no longer than the overlap would not move the text on: go
        // on right after the page instead, and stop when nothing fits at all.
        if (from <= 0) from = O;
        if (from <= 0 || from >= L) break;
        const size_t cut = Cut(text, static_cast<size_t>(from));
        if (cut >= text.size()) break;
        text = text.substr(cut);
    }
}
