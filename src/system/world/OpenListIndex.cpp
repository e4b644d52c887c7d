#include "system/world/OpenListIndex.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

void OpenListIndex::Clear() {
    // Only what the last use wrote can differ from "removed".
    const size_t used = std::min(m_f.size(), (static_cast<size_t>(m_size) + kSpan - 1) / kSpan * kSpan);
    std::fill(m_f.begin(), m_f.begin() + static_cast<std::ptrdiff_t>(used), kGone);
    std::fill(m_h.begin(), m_h.begin() + static_cast<std::ptrdiff_t>(used), kGone);
    std::fill(m_blockF.begin(), m_blockF.begin() + static_cast<std::ptrdiff_t>(used / kBlock), kGone);
    std::fill(m_blockH.begin(), m_blockH.begin() + static_cast<std::ptrdiff_t>(used / kBlock), kGone);
    std::fill(m_spanF.begin(), m_spanF.begin() + static_cast<std::ptrdiff_t>(used / kSpan), kGone);
    std::fill(m_spanH.begin(), m_spanH.begin() + static_cast<std::ptrdiff_t>(used / kSpan), kGone);
    m_size = 0;
    m_path.clear();
}

void OpenListIndex::Grow() {
    const size_t cap = std::max<size_t>(kSpan, 2 * m_f.size());
    m_f.resize(cap, kGone);
    m_h.resize(cap, kGone);
    m_blockF.resize(cap / kBlock, kGone);
    m_blockH.resize(cap / kBlock, kGone);
    m_spanF.resize(cap / kSpan, kGone);
    m_spanH.resize(cap / kSpan, kGone);
}

void OpenListIndex::Write(uint32_t pos, int f, int h) {
    m_f[pos] = f;
    m_h[pos] = h;
    // Bounds only go down here; a removal leaves them low until a scan tightens them.
    const uint32_t b = pos / kBlock, s = pos / kSpan;
    m_blockF[b] = std::min(m_blockF[b], f);
    m_blockH[b] = std::min(m_blockH[b], h);
    m_spanF[s] = std::min(m_spanF[s], f);
    m_spanH[s] = std::min(m_spanH[s], h);
}

void OpenListIndex::Set(uint32_t pos, int f, int h) {
    Write(pos, f, h);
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
    if (m_size == m_f.size()) Grow();
    const uint32_t pos = m_size++;
    Write(pos, f, h);
    if (!m_path.empty() && m_resume == pos) {
        // The path was whole up to here: the new entry extends it or not.
        if (Replaces(pos, m_path.back())) m_path.push_back(pos);
        m_resume = m_size;
    }
    return pos;
}

void OpenListIndex::Remove(uint32_t pos) {
    // A removed entry never matches, so the bounds may stay where they are.
    m_f[pos] = kGone;
    m_h[pos] = kGone;
    CutPath(pos);
    // Finish the path now, before the entries that follow are appended:
    // those are then checked one by one as they come.
    if (!m_path.empty()) Resume();
}

void OpenListIndex::Assign(const std::vector<int>& f, const std::vector<int>& h) {
    Clear();
    while (m_f.size() < f.size()) Grow();
    for (size_t i = 0; i < f.size(); ++i) Write(static_cast<uint32_t>(i), f[i], h[i]);
    m_size = static_cast<uint32_t>(f.size());
}

uint32_t OpenListIndex::Matches(uint32_t first, int maxF, int maxH) const {
    static_assert(kBlock % 4 == 0 && kBlock <= 32);
    const int* f = m_f.data() + first;
    const int* h = m_h.data() + first;
    uint32_t bits = 0;
#ifdef __SSE2__
    const __m128i limitF = _mm_set1_epi32(maxF), limitH = _mm_set1_epi32(maxH);
    for (uint32_t i = 0; i < kBlock; i += 4) {
        const __m128i vf = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
        const __m128i vh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i ok = _mm_andnot_si128(_mm_cmpgt_epi32(vf, limitF), _mm_cmplt_epi32(vh, limitH));
        bits |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(ok))) << i;
    }
#else
    for (uint32_t i = 0; i < kBlock; ++i) bits |= static_cast<uint32_t>(f[i] <= maxF && h[i] < maxH) << i;
#endif
    return bits;
}

uint32_t OpenListIndex::SearchBlock(uint32_t b, int maxF, int maxH) {
    const uint32_t bits = Matches(b * kBlock, maxF, maxH);
    // Entries past the end are removed ones, so never match.
    if (bits) return b * kBlock + static_cast<uint32_t>(__builtin_ctz(bits));
    int lowF = kGone, lowH = kGone;
    for (uint32_t i = b * kBlock; i < (b + 1) * kBlock; ++i) {
        lowF = std::min(lowF, m_f[i]);
        lowH = std::min(lowH, m_h[i]);
    }
    m_blockF[b] = lowF;
    m_blockH[b] = lowH;
    return m_size;
}

uint32_t OpenListIndex::FindNext(uint32_t from, int maxF, int maxH) {
    if (from >= m_size) return m_size;
    // The rest of from's block.
    uint32_t b = from / kBlock;
    const uint32_t skip = from % kBlock;
    const uint32_t bits = Matches(b * kBlock, maxF, maxH) >> skip << skip;
    if (bits) return b * kBlock + static_cast<uint32_t>(__builtin_ctz(bits));
    ++b;
    const uint32_t blocks = (m_size + kBlock - 1) / kBlock;
    // The rest of its span, block by block.
    for (; b < blocks && b % kSuper != 0; ++b)
        if (m_blockF[b] <= maxF && m_blockH[b] < maxH) {
            const uint32_t at = SearchBlock(b, maxF, maxH);
            if (at != m_size) return at;
        }
    if (b >= blocks) return m_size;
    // Then span by span.
    const uint32_t spans = (m_size + kSpan - 1) / kSpan;
    for (uint32_t s = b / kSuper; s < spans; ++s) {
        if (m_spanF[s] > maxF || m_spanH[s] >= maxH) continue;
        int lowF = kGone, lowH = kGone;
        for (b = s * kSuper; b < (s + 1) * kSuper; ++b) {
            if (m_blockF[b] <= maxF && m_blockH[b] < maxH) {
                const uint32_t at = SearchBlock(b, maxF, maxH);
                if (at != m_size) return at;
            }
            lowF = std::min(lowF, m_blockF[b]);
            lowH = std::min(lowH, m_blockH[b]);
        }
        m_spanF[s] = lowF;
        m_spanH[s] = lowH;
    }
    return m_size;
}

void OpenListIndex::Resume() {
    while (m_resume < m_size) {
        const uint32_t cur = m_path.back();
        const uint32_t next = FindNext(m_resume, F(cur), H(cur));
        if (next == m_size) {
            m_resume = m_size;
            return;
        }
        m_path.push_back(next);
        m_resume = next + 1;
    }
}

uint32_t OpenListIndex::Pick() {
    if (m_path.empty()) {
        // Any live entry has f and h below kGone.
        const uint32_t first = FindNext(0, kGone - 1, kGone);
        if (first == m_size) return m_size;
        m_path.push_back(first);
        m_resume = first + 1;
    }
    Resume();
    return m_path.back();
}
