/*
 * Keeps children sorted by unit for binary search, and takes a subtree apart with a stack on the
 * heap.
 */
#include "system/ui/text/TrieNode.h"

#include <algorithm>

namespace Orvel::Util {

namespace {
// Gives the entry for c or, when there is none, the place where inserting it keeps the order.
auto Lower(const TrieNode::Children& v, char16_t c) {
    return std::lower_bound(v.begin(), v.end(), c, [](const auto& e, char16_t k) { return e.first < k; });
}
}  // namespace

TrieNode::~TrieNode() {
    std::vector<std::unique_ptr<TrieNode>> pending;
    auto take = [&pending](Children& from) {
        for (auto& [unit, child] : from) pending.push_back(std::move(child));
        from.clear();
    };
    take(m_values);
    while (!pending.empty()) {
        std::unique_ptr<TrieNode> node = std::move(pending.back());
        pending.pop_back();
        take(node->m_values);
    }  // each node goes with no children left
}

TrieNode* TrieNode::Add(char16_t c) {
    auto it = Lower(m_values, c);
    if (it != m_values.end() && it->first == c) return it->second.get();
    // Inserting may move the pairs but not the nodes they own, so node pointers handed out earlier
    // stay valid.
    it = m_values.emplace(it, c, std::make_unique<TrieNode>());
    return it->second.get();
}

}  // namespace Orvel::Util
