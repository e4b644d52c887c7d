#pragma once
// The open list's (f, h) entries in insertion order with a tree of their
// minima over position ranges, so the pick rule's scan ("the next entry with
// f no higher and h strictly lower than the pick so far") jumps straight to
// the next entry that can replace the pick instead of reading every entry.
// Removed entries hold (INT_MAX, INT_MAX) and are never picked.
//
// The scan's path (the first live entry, then each entry that replaced the
// pick) is kept between picks: an append, an update or a removal cuts it
// only where that entry stands, so a pick mostly resumes near the end of
// the list instead of scanning again from the front.

#include <climits>
#include <cstdint>
#include <vector>

class OpenListIndex {
public:
    static constexpr int kGone = INT_MAX;
    // Up to this many entries after the first live one, the pick scans them.
    static constexpr uint32_t kScanLength = 512;

    void Clear();
    // Appends an entry; returns its position.
    uint32_t Append(int f, int h);
    void Set(uint32_t pos, int f, int h);
    void Remove(uint32_t pos) { Set(pos, kGone, kGone); }
    uint32_t Size() const { return m_size; }
    int F(uint32_t pos) const { return m_f[m_leaves + pos]; }
    int H(uint32_t pos) const { return m_h[m_leaves + pos]; }
    // The entry the pick rule picks: starting from the first live entry, the
    // scan in position order. Size() when nothing is live.
    uint32_t Pick();
    // Rebuilds from these entries (after the caller dropped removed ones).
    void Assign(const std::vector<int>& f, const std::vector<int>& h);

private:
    // The first position >= from whose entry has f <= maxF and h < maxH; Size() when none.
    uint32_t FindNext(uint32_t from, int maxF, int maxH) const;
    uint32_t FindIn(uint32_t node, uint32_t lo, uint32_t hi, uint32_t from, int maxF, int maxH) const;
    void Grow(uint32_t leaves);
    void Pull(uint32_t node);
    // Whether the entry at `pos` would replace the pick `over` in the scan.
    bool Replaces(uint32_t pos, uint32_t over) const { return F(pos) <= F(over) && H(pos) < H(over); }
    // Keeps the scan's path right after the entry at pos took (f, h).
    void CutPath(uint32_t pos);

    // A complete binary tree, leaves at [m_leaves, 2 * m_leaves).
    std::vector<int> m_f, m_h;
    uint32_t m_leaves = 0;
    uint32_t m_size = 0;
    // The scan's path so far, ascending positions, and where the scan goes
    // on: no entry between the path's last entry and m_resume replaces it.
    std::vector<uint32_t> m_path;
    uint32_t m_resume = 0;
};
