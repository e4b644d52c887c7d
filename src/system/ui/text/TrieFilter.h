#pragma once
// The forbidden-word trie: the root node, every key folded from traditional
// to simplified (CharConver) on the way in, and every looked-up text folded
// the same way, so a word listed in either script matches either script.
// The root's children are also indexed by unit in a flat table: nearly every
// start position of a text fails there, so that lookup must be one load.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "system/ui/text/IWordFilter.h"
#include "system/ui/text/TrieNode.h"

namespace Orvel::Util {

class TrieFilter : public TrieNode, public IWordFilter {
public:
    TrieFilter();

    // Longer keys are no words of a list (a hostile list may hold one line
    // of megabytes) and are not added.
    static constexpr size_t kMaxKeyUnits = 256;
    void AddKey(std::u16string_view key) override;
    bool HasBadWord(std::u16string_view text) const override;
    std::u16string FindOne(std::u16string_view text) const override;
    std::vector<std::u16string> FindAll(std::u16string_view text) const override;
    std::u16string Replace(std::u16string_view text, char16_t mask) const override;
    // Index of the unit that completes the shortest word at the leftmost
    // start, or -1.
    int IndexOfFirstBadWord(std::u16string_view text) const;

private:
    const TrieNode* First(char16_t folded) const { return (*m_rootIndex)[folded]; }
    // CharConver::GetSimp through a table pointer held here: the lookup
    // inlines into the walks (it runs for every unit of every text).
    char16_t Fold(char16_t c) const {
        const char16_t s = m_fold[c];
        return s != 0 ? s : c;
    }
    // From start (whose node is first): the end index of the first word
    // reached (shortest), or -1.
    int FirstEnd(std::u16string_view text, size_t start, const TrieNode* first) const;

    const char16_t* m_fold;
    std::unique_ptr<std::array<const TrieNode*, 65536>> m_rootIndex;
};

}  // namespace Orvel::Util
