// The ring holding the event queue and its free list must behave exactly as
// the two plain lists it stands for: records taken from the free list's
// front, delivered records appended to its end, new records only when none
// is free, both lists read front to back.

#include "system/lua/UILuaCallRing.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace {

// The two lists as plain double-ended queues of record addresses.
struct Reference {
    std::deque<const UILuaCall*> queued, free;
};

std::vector<const UILuaCall*> Read(const UILuaCallRing::List& list) {
    std::vector<const UILuaCall*> out;
    for (const auto& r : list) out.push_back(r.get());
    return out;
}

void ExpectSame(const UILuaCallRing& ring, const Reference& ref) {
    const UILuaCallRing::List queued(ring, false), free(ring, true);
    ASSERT_EQ(queued.size(), ref.queued.size());
    ASSERT_EQ(free.size(), ref.free.size());
    EXPECT_EQ(Read(queued), std::vector<const UILuaCall*>(ref.queued.begin(), ref.queued.end()));
    EXPECT_EQ(Read(free), std::vector<const UILuaCall*>(ref.free.begin(), ref.free.end()));
}

TEST(UILuaCallRingTest, MatchesTwoPlainListsUnderRandomQueueingAndDelivery) {
    std::mt19937 rng(7);
    UILuaCallRing ring;
    Reference ref;
    std::vector<const UILuaCall*> made;
    // Bursts of queueing and of delivery in turn, of varying lengths, so the
    // ring wraps, grows while its queue starts mid-way and runs empty.
    for (int round = 0; round < 400; ++round) {
        const int take = static_cast<int>(rng() % 9);
        for (int i = 0; i < take; ++i) {
            const bool fresh = ref.free.empty();
            UILuaCall& rec = ring.Take();
            if (fresh) {
                for (const UILuaCall* m : made) ASSERT_NE(m, &rec);
                made.push_back(&rec);
            } else {
                ASSERT_EQ(&rec, ref.free.front());
                ref.free.pop_front();
            }
            ref.queued.push_back(&rec);
        }
        ExpectSame(ring, ref);
        const int deliver = static_cast<int>(rng() % 9);
        for (int i = 0; i < deliver && !ref.queued.empty(); ++i) {
            ASSERT_EQ(&ring.Front(), ref.queued.front());
            ring.Release();
            ref.free.push_back(ref.queued.front());
            ref.queued.pop_front();
        }
        ExpectSame(ring, ref);
    }
    EXPECT_GT(made.size(), 8u);
}

// A record keeps what it held until it is taken again.
TEST(UILuaCallRingTest, RecordsKeepTheirLastContentsUntilReused) {
    UILuaCallRing ring;
    for (const char* id : {"A", "B", "C"}) ring.Take().strEventID = id;
    for (int i = 0; i < 3; ++i) ring.Release();
    const UILuaCallRing::List free(ring, true);
    ASSERT_EQ(free.size(), 3u);
    EXPECT_EQ(free.front()->strEventID, "A");
    EXPECT_EQ(free.back()->strEventID, "C");
    EXPECT_EQ(ring.Take().strEventID, "A");
    EXPECT_EQ(free.front()->strEventID, "B");
}

}  // namespace
