#pragma once
// One node of the word trie: whether a word ends here, and the children by
// folded UTF-16 unit. Children sit in a small sorted array: most nodes have
// one or two, and a binary search over a few units beats hashing them.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace Orvel::Util {

class TrieNode {
public:
    using Children = std::vector<std::pair<char16_t, std::unique_ptr<TrieNode>>>;

    TrieNode() = default;
    // Frees the subtree without recursion: a long word makes a chain of
    // nodes as deep as the word is long.
    ~TrieNode();
    TrieNode(TrieNode&&) = default;
    TrieNode& operator=(TrieNode&&) = default;

    bool m_end = false;
    Children m_values;

    // The child for c, created when missing.
    TrieNode* Add(char16_t c);
    // Inline: every step of every walk asks it.
    bool TryGetValue(char16_t c, TrieNode*& child) const {
        auto it = std::lower_bound(m_values.begin(), m_values.end(), c,
                                   [](const auto& e, char16_t k) { return e.first < k; });
        if (it == m_values.end() || it->first != c) {
            child = nullptr;
            return false;
        }
        child = it->second.get();
        return true;
    }
};

}  // namespace Orvel::Util
