// The open list's index picks exactly what a front-to-back scan of the list
// picks under the search's rule, through appends, updates and removals.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "system/world/OpenListIndex.h"

namespace {

// The rule as a plain scan: the first live entry, replaced by each later one
// whose f is no higher and h strictly lower.
uint32_t ScanPick(const std::vector<int>& f, const std::vector<int>& h) {
    uint32_t cur = 0;
    while (cur < f.size() && f[cur] == OpenListIndex::kGone) ++cur;
    if (cur == f.size()) return cur;
    for (uint32_t i = cur + 1; i < f.size(); ++i)
        if (f[i] <= f[cur] && h[i] < h[cur]) cur = i;
    return cur;
}

// Bounds a block or span takes from different entries, entries spread over
// several spans, and improvements before and after the pick.
TEST(OpenListIndex, SkipsBoundsThatNoOneEntryMeets) {
    OpenListIndex index;
    index.Append(50, 50);
    // Low f with high h and high h with low f: each bound alone would admit
    // (f <= 50, h < 50), no entry does.
    for (int i = 1; i <= 3 * static_cast<int>(OpenListIndex::kSpan); ++i)
        index.Append(i % 2 ? 10 : 90, i % 2 ? 90 : 10);
    EXPECT_EQ(index.Pick(), 0u);
    index.Set(300, 40, 40);  // an improvement after the pick takes over
    EXPECT_EQ(index.Pick(), 300u);
    index.Set(1, 40, 45);  // one before it takes over first, and 300 beats that one too
    EXPECT_EQ(index.Pick(), 300u);
    index.Set(1, 10, 30);  // now 300 no longer beats it
    EXPECT_EQ(index.Pick(), 1u);
    index.Remove(1);
    EXPECT_EQ(index.Pick(), 300u);
    // The first entry goes: the path starts anew at entry 2 (90, 10), which
    // no later entry beats.
    index.Remove(0);
    EXPECT_EQ(index.Pick(), 2u);
    index.Append(90, 9);
    EXPECT_EQ(index.Pick(), index.Size() - 1);
}

// How a round mixes its operations, in percent: appends, updates, picks
// (each pick removes what it picked). Rounds alternate between growing and
// draining phases so whole blocks and spans empty out and fill again.
struct Mix {
    int append, update;
    bool lowerOnly;  // updates only lower f, keeping h, as the search's do
};

TEST(OpenListIndex, PicksWhatTheScanPicks) {
    const Mix mixes[] = {{50, 20, false}, {50, 20, true}, {35, 35, true}, {20, 10, false}};
    std::mt19937 rng(2024);
    for (int round = 0; round < 24; ++round) {
        const Mix& mix = mixes[round % 4];
        OpenListIndex index;
        std::vector<int> f, h;
        // Few distinct values, so ties on f and h are everywhere.
        std::uniform_int_distribution<int> value(0, round % 3 == 0 ? 6 : 400), op(0, 99);
        // Long enough that lists span many blocks and spans.
        for (int step = 0; step < 8000; ++step) {
            // Every other stretch of 700 steps drains the list.
            const bool drain = (step / 700) % 2 == 1;
            const int o = op(rng);
            const int appendShare = drain ? mix.append / 3 : mix.append;
            if (o < appendShare || f.empty()) {
                const int nf = value(rng), nh = value(rng);
                EXPECT_EQ(index.Append(nf, nh), f.size());
                f.push_back(nf);
                h.push_back(nh);
            } else if (o < appendShare + mix.update) {
                const auto pos = static_cast<uint32_t>(rng() % f.size());
                if (f[pos] == OpenListIndex::kGone) continue;
                if (mix.lowerOnly) {
                    f[pos] -= std::min(f[pos], value(rng) % 8);
                } else {
                    f[pos] = value(rng);
                    h[pos] = value(rng);
                }
                index.Set(pos, f[pos], h[pos]);
            } else {
                const uint32_t pos = ScanPick(f, h);
                ASSERT_EQ(index.Pick(), pos) << "round " << round << " step " << step;
                if (pos == f.size()) continue;
                f[pos] = h[pos] = OpenListIndex::kGone;
                index.Remove(pos);
            }
            if (step % 2000 == 1999) {
                // Close up as the search does.
                std::vector<int> cf, ch;
                for (size_t i = 0; i < f.size(); ++i)
                    if (f[i] != OpenListIndex::kGone) {
                        cf.push_back(f[i]);
                        ch.push_back(h[i]);
                    }
                f = cf;
                h = ch;
                index.Assign(f, h);
                ASSERT_EQ(index.Size(), f.size());
            }
        }
        ASSERT_EQ(index.Pick(), ScanPick(f, h));
    }
    OpenListIndex empty;
    EXPECT_EQ(empty.Pick(), 0u);
}

}  // namespace
