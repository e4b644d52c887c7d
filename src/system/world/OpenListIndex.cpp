#include "system/world/OpenListIndex.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

void OpenListIndex::Clear() {
    // Only what was written since the last Clear can differ from "removed".
    const size_t used = std::min(m_f.size(), (static_cast<size_t>(m_used) + kSpan - 1) / kSpan * kSpan);
    std::fill(m_f.begin(), m_f.begin() + static_cast<std::ptrdiff_t>(used), kGone);
    std::fill(m_h.begin(), m_h.begin() + static_cast<std::ptrdiff_t>(used), kGone);
    std::fill(m_blockF.begin(), m_blockF.begin() + static_cast<std::ptrdiff_t>(used / kBlock), kGone);
    std::fill(m_blockH.begin(), m_blockH.begin() + static_cast<std::ptrdiff_t>(used / kBlock), kGone);
    std::fill(m_spanF.begin(), m_spanF.begin() + static_cast<std::ptrdiff_t>(used / kSpan), kGone);
    std::fill(m_spanH.begin(), m_spanH.begin() + static_cast<std::ptrdiff_t>(used / kSpan), kGone);
    m_size = m_live = m_used = 0;
    m_path.clear();
}

void OpenListIndex::Grow() {
    const size_t cap = std::max<size_t>(kSpan, 2 * m_f.size());
    m_f.resize(cap, kGone);
    m_h.resize(cap, kGone);
    m_item.resize(cap);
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
            // The path starts anew at the next live entry (none before it is live).
            const uint32_t first = FindNext(pos + 1, kGone - 1, kGone);
            m_path.clear();
            if (first != m_size) m_path.push_back(first);
            m_resume = first + 1;
            return;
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

uint32_t OpenListIndex::Append(int f, int h, uint32_t item) {
    if (m_size == m_f.size()) Grow();
    const uint32_t pos = m_size++;
    m_used = std::max(m_used, m_size);
    ++m_live;
    m_item[pos] = item;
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
    --m_live;
    if (m_path.size() > 1 && pos == m_path.back()) {
        // The pick itself (the usual case): the path goes on from the one before it.
        m_path.pop_back();
        m_resume = pos + 1;
    } else {
        CutPath(pos);
    }
    // Removed entries at the end need no place at all.
    while (m_size > 0 && m_f[m_size - 1] == kGone) --m_size;
    m_resume = std::min(m_resume, m_size);
    // Finish the path now, before the entries that follow are appended:
    // those are then checked one by one as they come.
    if (!m_path.empty()) Resume();
}

void OpenListIndex::Compact() {
    const uint32_t old = m_size;
    uint32_t w = 0, resume = 0;
    size_t onPath = 0;
    for (uint32_t r = 0; r < old; ++r) {
        if (r == m_resume) resume = w;
        if (m_f[r] == kGone) continue;
        // Path entries are live; they keep their order, so the path holds.
        if (onPath < m_path.size() && m_path[onPath] == r) m_path[onPath++] = w;
        m_f[w] = m_f[r];
        m_h[w] = m_h[r];
        m_item[w] = m_item[r];
        ++w;
    }
    if (m_resume >= old) resume = w;
    std::fill(m_f.begin() + w, m_f.begin() + old, kGone);
    std::fill(m_h.begin() + w, m_h.begin() + old, kGone);
    m_size = w;
    m_resume = resume;
    // Exact bounds where entries were; blocks past them keep bounds that
    // are low enough already.
    const uint32_t blocks = (old + kBlock - 1) / kBlock;
    for (uint32_t b = 0; b < blocks; ++b) TightenBlock(b);
    for (uint32_t s = 0; s * kSuper < blocks; ++s) {
        m_spanF[s] = *std::min_element(&m_blockF[s * kSuper], &m_blockF[s * kSuper] + kSuper);
        m_spanH[s] = *std::min_element(&m_blockH[s * kSuper], &m_blockH[s * kSuper] + kSuper);
    }
}

namespace {

// Bit i is set when f[i] <= maxF and h[i] < maxH, for i < n (n is 8 or 16).
template <uint32_t n>
uint32_t MatchMask(const int* f, const int* h, int maxF, int maxH) {
    static_assert(n == 8 || n == 16);
#ifdef __SSE2__
    const __m128i limitF = _mm_set1_epi32(maxF), limitH = _mm_set1_epi32(maxH);
    auto quad = [&](uint32_t i) {
        const __m128i vf = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
        const __m128i vh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        return _mm_andnot_si128(_mm_cmpgt_epi32(vf, limitF), _mm_cmplt_epi32(vh, limitH));
    };
    // Lanes are 0 or -1, so packing keeps them; one byte a lane in the end.
    const __m128i low = _mm_packs_epi32(quad(0), quad(4));
    const __m128i high = n == 16 ? _mm_packs_epi32(quad(8), quad(12)) : _mm_setzero_si128();
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
#else
    uint32_t bits = 0;
    for (uint32_t i = 0; i < n; ++i) bits |= static_cast<uint32_t>(f[i] <= maxF && h[i] < maxH) << i;
    return bits;
#endif
}

}  // namespace

inline uint32_t OpenListIndex::Matches(uint32_t first, int maxF, int maxH) const {
    return MatchMask<kBlock>(m_f.data() + first, m_h.data() + first, maxF, maxH);
}

void OpenListIndex::TightenBlock(uint32_t b) {
    int lowF = kGone, lowH = kGone;
    for (uint32_t i = b * kBlock; i < (b + 1) * kBlock; ++i) {
        lowF = std::min(lowF, m_f[i]);
        lowH = std::min(lowH, m_h[i]);
    }
    m_blockF[b] = lowF;
    m_blockH[b] = lowH;
}

uint32_t OpenListIndex::SearchBlock(uint32_t b, int maxF, int maxH) {
    const uint32_t bits = Matches(b * kBlock, maxF, maxH);
    // Entries past the end are removed ones, so never match.
    if (bits) return b * kBlock + static_cast<uint32_t>(__builtin_ctz(bits));
    TightenBlock(b);
    return m_size;
}

uint32_t OpenListIndex::SearchBlocks(uint32_t s, uint32_t candidates, int maxF, int maxH) {
    for (; candidates != 0; candidates &= candidates - 1) {
        const uint32_t at = SearchBlock(s * kSuper + static_cast<uint32_t>(__builtin_ctz(candidates)), maxF, maxH);
        if (at != m_size) return at;
    }
    return m_size;
}

uint32_t OpenListIndex::FindNext(uint32_t from, int maxF, int maxH) {
    static_assert(kBlock == 16 && kSuper == 8);
    if (from >= m_size) return m_size;
    // The rest of from's block.
    uint32_t b = from / kBlock;
    const uint32_t skip = from % kBlock;
    const uint32_t bits = Matches(b * kBlock, maxF, maxH) >> skip << skip;
    if (bits) return b * kBlock + static_cast<uint32_t>(__builtin_ctz(bits));
    if (++b * kBlock >= m_size) return m_size;
    // The rest of its span: the blocks whose bounds admit a match.
    uint32_t s = b / kSuper;
    const uint32_t rest = b % kSuper;
    const uint32_t at = SearchBlocks(
        s, MatchMask<kSuper>(&m_blockF[s * kSuper], &m_blockH[s * kSuper], maxF, maxH) >> rest << rest, maxF, maxH);
    if (at != m_size) return at;
    // Then span by span.
    const uint32_t spans = (m_size + kSpan - 1) / kSpan;
    for (++s; s < spans; ++s) {
        if (m_spanF[s] > maxF || m_spanH[s] >= maxH) continue;
        const int* lowF = &m_blockF[s * kSuper];
        const int* lowH = &m_blockH[s * kSuper];
        const uint32_t found = SearchBlocks(s, MatchMask<kSuper>(lowF, lowH, maxF, maxH), maxF, maxH);
        if (found != m_size) return found;
        m_spanF[s] = *std::min_element(lowF, lowF + kSuper);
        m_spanH[s] = *std::min_element(lowH, lowH + kSuper);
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

uint32_t OpenListIndex::PickAfresh() {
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
