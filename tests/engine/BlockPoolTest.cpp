// The block pool's slabs: blocks of one class packed on whole cache lines, a
// slab given up when its last block goes and reused for any class, a block
// freed on another thread back in its own slab, and blocks that outlive the
// thread that made them. Each case runs on threads of its own, so their
// slabs start empty whatever ran before.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/BlockPool.h"

using engine::BlockPool;

namespace {

constexpr std::size_t kLine = 64;
// Blocks of one line a slab holds: all of it but its header.
constexpr std::size_t kLinesPerSlab = BlockPool::kSlabBytes / kLine - 2;

// A one-shot signal between two threads.
class Signal {
public:
    void Raise() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_raised = true;
        m_cv.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_raised; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_raised = false;
};

#define SKIP_UNLESS_POOLED()                                                                  \
    do {                                                                                      \
        if (!BlockPool::Pooled()) GTEST_SKIP() << "plain allocations under AddressSanitizer"; \
    } while (false)

TEST(BlockPool, ReusesAFreedBlockForAnySizeOfItsClass) {
    SKIP_UNLESS_POOLED();
    void *a = nullptr, *b = nullptr;
    std::size_t slabs = 0;
    std::thread([&] {
        a = BlockPool::Allocate(120);
        BlockPool::Free(a, 120);
        b = BlockPool::Allocate(128);  // the same class of 16 bytes
        void* big = BlockPool::Allocate(BlockPool::kLargest + 1);
        slabs = BlockPool::OwnedSlabs();  // the large one took none
        BlockPool::Free(big, BlockPool::kLargest + 1);
        BlockPool::Free(b, 128);
    }).join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(slabs, 1u);
}

TEST(BlockPool, BlocksOfALinePackOnWholeLinesOfOneSlab) {
    SKIP_UNLESS_POOLED();
    std::thread([] {
        std::vector<char*> blocks;
        for (std::size_t i = 0; i < kLinesPerSlab; ++i)
            blocks.push_back(static_cast<char*>(BlockPool::Allocate(kLine)));
        const BlockPool::SlabInfo first = BlockPool::InfoOf(blocks[0]);
        EXPECT_EQ(first.liveBlocks, kLinesPerSlab);
        EXPECT_FALSE(first.ownerGone);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % kLine, 0u) << i;
            EXPECT_EQ(BlockPool::InfoOf(blocks[i]).slab, first.slab) << i;
            if (i > 0) {
                EXPECT_EQ(blocks[i], blocks[i - 1] + kLine) << i;
            }
        }
        // The slab is full: the next block opens a second one.
        void* next = BlockPool::Allocate(kLine);
        EXPECT_NE(BlockPool::InfoOf(next).slab, first.slab);
        EXPECT_EQ(BlockPool::OwnedSlabs(), 2u);
        BlockPool::Free(next, kLine);
        for (char* p : blocks) BlockPool::Free(p, kLine);
    }).join();
}

TEST(BlockPool, ASlabWhoseLastBlockGoesIsKeptAndReusedForAnotherClass) {
    SKIP_UNLESS_POOLED();
    std::thread([] {
        // Fill one slab and start a second, so the first is no longer the
        // one its class allocates from.
        std::vector<void*> first;
        for (std::size_t i = 0; i < kLinesPerSlab; ++i) first.push_back(BlockPool::Allocate(kLine));
        void* second = BlockPool::Allocate(kLine);
        const void* slab = BlockPool::InfoOf(first[0]).slab;
        ASSERT_EQ(BlockPool::OwnedSlabs(), 2u);
        ASSERT_EQ(BlockPool::KeptEmptySlabs(), 0u);
        for (std::size_t i = 0; i + 1 < first.size(); ++i) BlockPool::Free(first[i], kLine);
        EXPECT_EQ(BlockPool::InfoOf(first.back()).liveBlocks, 1u);
        EXPECT_EQ(BlockPool::OwnedSlabs(), 2u);
        BlockPool::Free(first.back(), kLine);
        EXPECT_EQ(BlockPool::OwnedSlabs(), 1u);
        EXPECT_EQ(BlockPool::KeptEmptySlabs(), 1u);
        // A class with no slab yet takes the kept one, from its start.
        void* other = BlockPool::Allocate(200);
        EXPECT_EQ(BlockPool::InfoOf(other).slab, slab);
        EXPECT_EQ(BlockPool::InfoOf(other).liveBlocks, 1u);
        EXPECT_EQ(BlockPool::KeptEmptySlabs(), 0u);
        BlockPool::Free(other, 200);
        BlockPool::Free(second, kLine);
    }).join();
}

TEST(BlockPool, AThreadKeepsOnlyAFewEmptySlabs) {
    SKIP_UNLESS_POOLED();
    std::thread([] {
        // Ten full slabs of one class and a block in an eleventh.
        std::vector<void*> blocks;
        for (std::size_t i = 0; i < 10 * kLinesPerSlab + 1; ++i) blocks.push_back(BlockPool::Allocate(kLine));
        EXPECT_EQ(BlockPool::OwnedSlabs(), 11u);
        for (void* p : blocks) BlockPool::Free(p, kLine);
        EXPECT_EQ(BlockPool::OwnedSlabs(), 1u);  // the class's own, empty, stays
        EXPECT_EQ(BlockPool::KeptEmptySlabs(), 4u);
    }).join();
}

TEST(BlockPool, ABlockFreedOnAnotherThreadReturnsToItsOwnSlab) {
    SKIP_UNLESS_POOLED();
    Signal made, freed;
    void* x = nullptr;
    std::size_t allocationsToFindIt = 0;
    bool foundIt = false;
    std::thread owner([&] {
        x = BlockPool::Allocate(48);
        made.Raise();
        freed.Wait();
        // Still counted until the owner runs short and takes it back.
        EXPECT_EQ(BlockPool::InfoOf(x).liveBlocks, 1u);
        std::vector<void*> taken;
        const std::size_t bound = BlockPool::kSlabBytes / 48 + 1;
        while (!foundIt && taken.size() < bound) {
            taken.push_back(BlockPool::Allocate(48));
            foundIt = taken.back() == x;
        }
        allocationsToFindIt = taken.size();
        EXPECT_EQ(BlockPool::OwnedSlabs(), 1u);  // no second slab was needed
        for (void* p : taken) BlockPool::Free(p, 48);
    });
    made.Wait();
    void* mine = nullptr;
    std::thread([&] {
        BlockPool::Free(x, 48);
        mine = BlockPool::Allocate(48);  // never the other thread's block
        EXPECT_NE(BlockPool::InfoOf(mine).slab, BlockPool::InfoOf(x).slab);
        BlockPool::Free(mine, 48);
    }).join();
    freed.Raise();
    owner.join();
    EXPECT_TRUE(foundIt) << "after " << allocationsToFindIt << " allocations";
}

TEST(BlockPool, BlocksOutlivingTheirThreadAreFreedLaterAndTheirSlabGoes) {
    SKIP_UNLESS_POOLED();
    constexpr int kThreads = 64;
    const std::size_t before = BlockPool::MappedSlabs();
    for (int i = 0; i < kThreads; ++i) {
        void *x = nullptr, *y = nullptr;
        std::thread([&] {
            x = BlockPool::Allocate(32);
            y = BlockPool::Allocate(32);
            // A class it empties again before it ends.
            BlockPool::Free(BlockPool::Allocate(512), 512);
        }).join();
        const BlockPool::SlabInfo info = BlockPool::InfoOf(x);
        ASSERT_TRUE(info.ownerGone);
        ASSERT_EQ(info.liveBlocks, 2u);
        BlockPool::Free(x, 32);
        ASSERT_EQ(BlockPool::InfoOf(y).liveBlocks, 1u);
        BlockPool::Free(y, 32);  // the last one: the slab goes
    }
    // Every ended thread left nothing mapped (a leak would add a slab or
    // two per thread).
    EXPECT_LT(BlockPool::MappedSlabs(), before + kThreads);
}

// Destroyed after the pool's own per-thread state when first touched before it.
struct LateAtExit {
    void** out = nullptr;
    ~LateAtExit() {
        if (!out) return;
        BlockPool::Free(BlockPool::Allocate(64), 64);
        *out = BlockPool::Allocate(64);
    }
};

TEST(BlockPool, AThreadStillAllocatesAfterItsOwnSlabsHaveEnded) {
    void* late = nullptr;
    std::thread([&] {
        thread_local LateAtExit lateAtExit;
        lateAtExit.out = &late;
        BlockPool::Free(BlockPool::Allocate(64), 64);
    }).join();
    ASSERT_NE(late, nullptr);
    static_cast<char*>(late)[63] = 1;  // a whole block
    if (BlockPool::Pooled()) {
        EXPECT_EQ(BlockPool::InfoOf(late).liveBlocks, 1u);
    }
    BlockPool::Free(late, 64);
}

}  // namespace
