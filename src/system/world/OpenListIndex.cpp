#include "system/world/OpenListIndex.h"

#include <algorithm>

void OpenListIndex::Clear() {
    std::fill(m_f.begin(), m_f.end(), kGone);
    std::fill(m_h.begin(), m_h.end(), kGone);
    m_size = 0;
}

void OpenListIndex::Grow(uint32_t leaves) {
    std::vector<int> f(2 * static_cast<size_t>(leaves), kGone), h(2 * static_cast<size_t>(leaves), kGone);
    for (uint32_t i = 0; i < m_size; ++i) {
        f[leaves + i] = m_f[m_leaves + i];
        h[leaves + i] = m_h[m_leaves + i];
    }
    m_f.swap(f);
    m_h.swap(h);
    m_leaves = leaves;
    for (uint32_t n = m_leaves - 1; n >= 1; --n) Pull(n);
}

void OpenListIndex::Pull(uint32_t node) {
    m_f[node] = std::min(m_f[2 * node], m_f[2 * node + 1]);
    m_h[node] = std::min(m_h[2 * node], m_h[2 * node + 1]);
}

void OpenListIndex::Set(uint32_t pos, int f, int h) {
    uint32_t n = m_leaves + pos;
    m_f[n] = f;
    m_h[n] = h;
    for (n /= 2; n >= 1; n /= 2) Pull(n);
}

uint32_t OpenListIndex::Append(int f, int h) {
    if (m_size == m_leaves) Grow(std::max<uint32_t>(64, m_leaves * 2));
    const uint32_t pos = m_size++;
    Set(pos, f, h);
    return pos;
}

void OpenListIndex::Assign(const std::vector<int>& f, const std::vector<int>& h) {
    m_size = 0;
    Clear();
    uint32_t leaves = std::max<uint32_t>(64, m_leaves);
    while (leaves < f.size()) leaves *= 2;
    if (leaves != m_leaves) {
        m_f.assign(2 * static_cast<size_t>(leaves), kGone);
        m_h.assign(2 * static_cast<size_t>(leaves), kGone);
        m_leaves = leaves;
    }
    for (size_t i = 0; i < f.size(); ++i) {
        m_f[m_leaves + i] = f[i];
        m_h[m_leaves + i] = h[i];
    }
    m_size = static_cast<uint32_t>(f.size());
    for (uint32_t n = m_leaves - 1; n >= 1; --n) Pull(n);
}

uint32_t OpenListIndex::FindIn(uint32_t node, uint32_t lo, uint32_t hi, uint32_t from, int maxF, int maxH) const {
    // [lo, hi) is the node's range of positions.
    if (hi <= from || lo >= m_size || m_f[node] > maxF || m_h[node] >= maxH) return m_size;
    if (hi - lo == 1) return lo;
    const uint32_t mid = lo + (hi - lo) / 2;
    const uint32_t left = FindIn(2 * node, lo, mid, from, maxF, maxH);
    if (left != m_size) return left;
    return FindIn(2 * node + 1, mid, hi, from, maxF, maxH);
}

uint32_t OpenListIndex::FindNext(uint32_t from, int maxF, int maxH) const {
    if (from >= m_size) return m_size;
    return FindIn(1, 0, m_leaves, from, maxF, maxH);
}

uint32_t OpenListIndex::Pick() const {
    // Any live entry has f and h below kGone.
    uint32_t cur = FindNext(0, kGone - 1, kGone);
    if (cur == m_size) return m_size;
    if (m_size - cur <= kScanLength) {
        // A short tail reads faster straight through.
        const int* f = m_f.data() + m_leaves;
        const int* h = m_h.data() + m_leaves;
        for (uint32_t i = cur + 1; i < m_size; ++i)
            if (f[i] <= f[cur] && h[i] < h[cur]) cur = i;
        return cur;
    }
    for (;;) {
        const uint32_t next = FindNext(cur + 1, F(cur), H(cur));
        if (next == m_size) return cur;
        cur = next;
    }
}
