#pragma once
// The open list's (f, h) entries in insertion order, in blocks of kBlock
// entries grouped kSuper to a span. Each block and span keeps a lower bound
// of its entries' f and of their h, so the pick rule's scan ("the next entry
// with f no higher and h strictly lower than the pick so far") skips every
// block that cannot hold such an entry and tests the others kBlock entries at
// a time. Removed entries hold (INT_MAX, INT_MAX) and are never picked.
//
// The bounds are only ever lowered when an entry is written (an append, an
// update, a removal: each is a few stores); a scan that finds nothing in a
// block or span it could not skip tightens that bound to the exact minimum.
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
    static constexpr uint32_t kBlock = 16;
    static constexpr uint32_t kSuper = 8;
    static constexpr uint32_t kSpan = kBlock * kSuper;

    void Clear();
    // Appends an entry carrying `item`; returns its position.
    uint32_t Append(int f, int h, uint32_t item = 0);
    // Set and Remove take a live entry.
    void Set(uint32_t pos, int f, int h);
    void Remove(uint32_t pos);
    uint32_t Size() const { return m_size; }
    uint32_t Live() const { return m_live; }
    int F(uint32_t pos) const { return m_f[pos]; }
    int H(uint32_t pos) const { return m_h[pos]; }
    uint32_t Item(uint32_t pos) const { return m_item[pos]; }
    // The entry the pick rule picks: starting from the first live entry, the
    // scan in position order. Size() when nothing is live.
    uint32_t Pick() { return !m_path.empty() && m_resume == m_size ? m_path.back() : PickAfresh(); }
    // Drops the removed entries, keeping the order of the others (their
    // positions change: Item tells which entry is where now).
    void Compact();

private:
    // Pick when the path does not reach the end of the list yet.
    uint32_t PickAfresh();
    // The first position >= from whose entry has f <= maxF and h < maxH; Size() when none.
    uint32_t FindNext(uint32_t from, int maxF, int maxH);
    // Bit i is set when entry `first` + i of a block has f <= maxF and h < maxH.
    uint32_t Matches(uint32_t first, int maxF, int maxH) const;
    // The first match in block b, or Size(); tightens b's bounds when there is none.
    uint32_t SearchBlock(uint32_t b, int maxF, int maxH);
    // The first match in the candidate blocks (bit i: block i of span s), or Size().
    uint32_t SearchBlocks(uint32_t s, uint32_t candidates, int maxF, int maxH);
    void Grow();
    void Write(uint32_t pos, int f, int h);
    // Exact bounds of block b from its entries.
    void TightenBlock(uint32_t b);
    // Whether the entry at `pos` would replace the pick `over` in the scan.
    bool Replaces(uint32_t pos, uint32_t over) const { return F(pos) <= F(over) && H(pos) < H(over); }
    // Carries the scan's path on to the end of the list.
    void Resume();
    // Keeps the scan's path right after the entry at pos took (f, h).
    void CutPath(uint32_t pos);

    // Entries, padded with removed ones to a whole number of spans.
    std::vector<int> m_f, m_h;
    std::vector<uint32_t> m_item;
    // Lower bounds per block and per span.
    std::vector<int> m_blockF, m_blockH, m_spanF, m_spanH;
    uint32_t m_size = 0;
    uint32_t m_live = 0;
    // The highest size since the last Clear: what Clear resets.
    uint32_t m_used = 0;
    // The scan's path so far, ascending positions, and where the scan goes
    // on: no entry between the path's last entry and m_resume replaces it.
    std::vector<uint32_t> m_path;
    uint32_t m_resume = 0;
};
