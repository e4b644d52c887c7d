// The open list's index picks exactly what a front-to-back scan of the list
// picks under the search's rule, through appends, updates and removals.

#include <gtest/gtest.h>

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

TEST(OpenListIndex, PicksWhatTheScanPicks) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 20; ++round) {
        OpenListIndex index;
        std::vector<int> f, h;
        // Few distinct values, so ties on f and h are everywhere.
        std::uniform_int_distribution<int> value(0, round % 2 ? 6 : 400), op(0, 9);
        // Long enough that both the scan of a short tail and the jumps run.
        for (int step = 0; step < 6000; ++step) {
            const int o = op(rng);
            if (o < 5 || f.empty()) {
                const int nf = value(rng), nh = value(rng);
                EXPECT_EQ(index.Append(nf, nh), f.size());
                f.push_back(nf);
                h.push_back(nh);
            } else if (o < 7) {
                const auto pos = static_cast<uint32_t>(rng() % f.size());
                if (f[pos] == OpenListIndex::kGone) continue;
                f[pos] = value(rng);
                h[pos] = value(rng);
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
