// The open list's index picks exactly what a front-to-back scan of the list
// picks under the search's rule, through appends, updates and removals.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "system/world/OpenListIndex.h"

namespace {

// The open list as the rule reads it: entries in insertion order, a removed
// one closes up, and the pick is the first entry, replaced by each later one
// whose f is no higher and h strictly lower.
struct Entry {
    int f, h;
    uint32_t id;
};
size_t ScanPick(const std::vector<Entry>& list) {
    size_t cur = 0;
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i].f <= list[cur].f && list[i].h < list[cur].h) cur = i;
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
        std::vector<Entry> list;
        std::vector<uint32_t> where;  // entry id -> its position in the index
        // Few distinct values, so ties on f and h are everywhere.
        std::uniform_int_distribution<int> value(0, round % 3 == 0 ? 6 : 400), op(0, 99);
        // Long enough that lists span many blocks and spans.
        for (int step = 0; step < 8000; ++step) {
            // Every other stretch of 700 steps drains the list.
            const bool drain = (step / 700) % 2 == 1;
            const int o = op(rng);
            const int appendShare = drain ? mix.append / 3 : mix.append;
            if (o < appendShare || list.empty()) {
                const Entry e{value(rng), value(rng), static_cast<uint32_t>(where.size())};
                where.push_back(index.Append(e.f, e.h, e.id));
                list.push_back(e);
            } else if (o < appendShare + mix.update) {
                Entry& e = list[rng() % list.size()];
                if (mix.lowerOnly) {
                    e.f -= std::min(e.f, value(rng) % 8);
                } else {
                    e.f = value(rng);
                    e.h = value(rng);
                }
                index.Set(where[e.id], e.f, e.h);
            } else {
                const size_t want = ScanPick(list);
                const uint32_t got = index.Pick();
                ASSERT_LT(got, index.Size()) << "round " << round << " step " << step;
                ASSERT_EQ(index.Item(got), list[want].id) << "round " << round << " step " << step;
                index.Remove(got);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(want));
            }
            ASSERT_EQ(index.Live(), list.size());
            if (op(rng) == 0) {
                // Close up as the search does; the picks go on from the path kept.
                index.Compact();
                ASSERT_EQ(index.Size(), list.size());
                for (uint32_t pos = 0; pos < index.Size(); ++pos) {
                    ASSERT_EQ(index.Item(pos), list[pos].id);
                    where[index.Item(pos)] = pos;
                }
            }
        }
        while (!list.empty()) {
            const size_t want = ScanPick(list);
            const uint32_t got = index.Pick();
            ASSERT_EQ(index.Item(got), list[want].id) << "round " << round;
            index.Remove(got);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(want));
        }
        EXPECT_EQ(index.Pick(), index.Size());
    }
    OpenListIndex empty;
    EXPECT_EQ(empty.Pick(), 0u);
}

}  // namespace
