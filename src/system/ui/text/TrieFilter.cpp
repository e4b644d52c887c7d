/*
 * Finds and masks listed words by walking the trie from successive start positions of a text.
 * AddKey grows a folded path for each word; the searches fold the text the same way, take the
 * first node from the flat root index and go on through TryGetValue. Results are cut from the text
 * itself, so they keep its unfolded units.
 */
#include "system/ui/text/TrieFilter.h"

#include "system/ui/text/CharConver.h"

namespace Orvel::Util {

using Orvel::Extensions::CharConver;

TrieFilter::TrieFilter()
    : m_fold(CharConver::TradToSimp().data()), m_rootIndex(std::make_unique<std::array<const TrieNode*, 65536>>()) {
    m_rootIndex->fill(nullptr);
}

void TrieFilter::AddKey(std::u16string_view key) {
    // An empty key would mark the root itself as the end of a word.
    if (key.empty() || key.size() > kMaxKeyUnits) return;
    TrieNode* node = this;
    for (size_t k = 0; k < key.size(); ++k) {
        const char16_t f = Fold(key[k]);
        node = node->Add(f);
        // Searches enter through this index, so a first unit missing from it would never match.
        if (k == 0) (*m_rootIndex)[f] = node;  // nodes never move: they are owned by pointer
    }
    node->m_end = true;
}

// The node already stands for text[i], so m_end is tested before j moves: with "ab" and "abc"
// listed, "xabc" from 1 returns 2.
int TrieFilter::FirstEnd(std::u16string_view text, size_t i, const TrieNode* node) const {
    for (size_t j = i; node;) {
        if (node->m_end) return static_cast<int>(j);
        if (++j >= text.size()) break;
        TrieNode* next = nullptr;
        node->TryGetValue(Fold(text[j]), next);
        node = next;
    }
    return -1;
}

bool TrieFilter::HasBadWord(std::u16string_view text) const {
    for (size_t i = 0; i < text.size(); ++i) {
        const TrieNode* first = First(Fold(text[i]));
        if (first && FirstEnd(text, i, first) >= 0) return true;
    }
    return false;
}

int TrieFilter::IndexOfFirstBadWord(std::u16string_view text) const {
    for (size_t i = 0; i < text.size(); ++i) {
        const TrieNode* first = First(Fold(text[i]));
        if (!first) continue;
        const int j = FirstEnd(text, i, first);
        if (j >= 0) return j;
    }
    return -1;
}

std::u16string TrieFilter::FindOne(std::u16string_view text) const {
    for (size_t i = 0; i < text.size(); ++i) {
        const TrieNode* first = First(Fold(text[i]));
        if (!first) continue;
        const int j = FirstEnd(text, i, first);
        if (j >= 0) return std::u16string(text.substr(i, j - i + 1));
    }
    return {};
}

std::vector<std::u16string> TrieFilter::FindAll(std::u16string_view text) const {
    std::vector<std::u16string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        const TrieNode* node = First(Fold(text[i]));
        for (size_t j = i; node;) {
            // Nested and overlapping words each get an entry: with "ab", "abc" and "bc" listed,
            // "abc" gives all three in that order.
            if (node->m_end) out.emplace_back(text.substr(i, j - i + 1));
            if (++j >= text.size()) break;
            TrieNode* next = nullptr;
            node->TryGetValue(Fold(text[j]), next);
            node = next;
        }
    }
    return out;
}

std::u16string TrieFilter::Replace(std::u16string_view text, char16_t mask) const {
    std::u16string out;
    bool copied = false;
    for (size_t i = 0; i < text.size();) {
        const TrieNode* node = First(Fold(text[i]));
        size_t masked = 0;  // one past the last masked unit from i
        for (size_t j = i; node;) {
            if (node->m_end) {
                if (!copied) {
                    out.assign(text);
                    copied = true;
                }
                // Goes on where the last masking from i ended: with "ab" and "abcd" listed, units
                // 0 and 1 are masked first, then 2 and 3.
                for (size_t k = i + masked; k <= j; ++k) out[k] = mask;
                masked = j - i + 1;
            }
            if (++j >= text.size()) break;
            TrieNode* next = nullptr;
            node->TryGetValue(Fold(text[j]), next);
            node = next;
        }
        // Jumps past the longest word found from i, or one unit on when there was none.
        i += masked > 0 ? masked : 1;
    }
    return copied ? out : std::u16string(text);
}

}  // namespace Orvel::Util
