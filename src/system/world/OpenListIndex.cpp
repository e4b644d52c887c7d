#include "system/world/OpenListIndex.h"

#include <algorithm>

void OpenListIndex::Clear() {
    std::fill(m_f.begin(), m_f.end(), kGone);
    std::fill(m_h.begin(), m_h.end(), kGone);
    m_size = 0;
    m_path.clear();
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
    CutPath(pos);
}

void OpenListIndex::CutPath(uint32_t pos) {
    if (m_path.empty()) return;
    const bool gone = F(pos) == kGone;
    if (pos < m_path.front()) {
        // Entries before the first live one are gone; one coming back starts the path anew.
        if (!gone) m_path.clear();
        return;
    }
    // The last path entry at or before pos.
    const size_t i = static_cast<size_t>(std::upper_bound(m_path.begin(), m_path.end(), pos) - m_path.begin()) - 1;
    if (m_path[i] == pos) {
        if (i == 0 && gone) {
            m_path.clear();  // the path starts at another first live entry
        } else if (i == 0 || Replaces(pos, m_path[i - 1])) {
            m_path.resize(i + 1);  // what followed it may differ now
        } else {
            // It no longer replaces its predecessor, and nothing before it did.
            m_path.resize(i);
        }
        m_resume = pos + 1;
        return;
    }
    // After a path entry, and before the next one or the resumed scan: it
    // becomes the next path entry when it replaces the one before it, since
    // nothing between them did.
    const bool last = i + 1 == m_path.size();
    if (last && pos >= m_resume) return;  // the resumed scan reads it
    if (!Replaces(pos, m_path[i])) return;
    m_path.resize(i + 1);
    m_path.push_back(pos);
    m_resume = pos + 1;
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
    m_path.clear();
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

uint32_t OpenListIndex::Pick() {
    if (m_path.empty()) {
        // Any live entry has f and h below kGone.
        const uint32_t first = FindNext(0, kGone - 1, kGone);
        if (first == m_size) return m_size;
        m_path.push_back(first);
        m_resume = first + 1;
    }
    while (m_resume < m_size) {
        uint32_t cur = m_path.back();
        if (m_size - m_resume <= kScanLength) {
            // A short tail reads faster straight through.
            const int* f = m_f.data() + m_leaves;
            const int* h = m_h.data() + m_leaves;
            for (uint32_t i = m_resume; i < m_size; ++i)
                if (f[i] <= f[cur] && h[i] < h[cur]) {
                    cur = i;
                    m_path.push_back(cur);
                }
            m_resume = m_size;
            break;
        }
        const uint32_t next = FindNext(m_resume, F(cur), H(cur));
        if (next != m_size) m_path.push_back(next);
        m_resume = next == m_size ? m_size : next + 1;
    }
    return m_path.back();
}
