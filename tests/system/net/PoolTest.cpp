/*
 * Pins down how the shared pool of byte buffers and data packages hands objects out, takes them
 * back and refills itself. Pops and returns work on one process-wide instance, whose refill size
 * is the static POOL_SIZE, so the fixture resets both around each test. The tests go from refill
 * arithmetic through reuse, refused returns and a replaced instance to threads competing for
 * objects. The last one measures real heap use and compares it with the size the receive queues
 * assume for a queued frame.
 */
#include "system/net/CByteBufferPool.h"
#include "system/net/CMsgFrame.h"
#include "system/net/CNet/CRecvQueues.h"

#include "NetLogCapture.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <deque>
#include <set>
#include <thread>

namespace {

// The instance and POOL_SIZE outlive a single test, so both are reset before and after. Otherwise
// a test that sets the size to 0 would make pops fail in whatever runs next.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        CByteBufferPool::ClearInstance();
        CByteBufferPool::POOL_SIZE = 100;
    }
    void TearDown() override {
        CByteBufferPool::ClearInstance();
        CByteBufferPool::POOL_SIZE = 100;
    }
    // Asks for the instance on every call. After ClearInstance this yields a new pool, while a
    // shared_ptr taken earlier still refers to the old one.
    static std::shared_ptr<CByteBufferPool> Pool() { return CByteBufferPool::getInstance(); }
};

}  // namespace

TEST_F(PoolTest, InitPoolRefillsUnlessBothStacksHoldMoreThanHalf) {
    auto pool = Pool();
    EXPECT_FALSE(pool->HasStacks());
    EXPECT_EQ(pool->toString(), "cbytebuff size:0, cdatapackage size:0");
    pool->initPool();
    EXPECT_EQ(pool->toString(), "cbytebuff size:100, cdatapackage size:100");

    std::vector<std::shared_ptr<CByteBuffer>> held;
    std::vector<std::shared_ptr<CDataPackage>> heldDp;
    // 100 less 49 leaves 51 of each kind, just above half of POOL_SIZE, so the next initPool must
    // add nothing.
    for (int i = 0; i < 49; ++i) {
        held.push_back(pool->popByteBuffer());
        heldDp.push_back(pool->popDp());
    }
    pool->initPool();  // 51 and 51
    EXPECT_EQ(pool->BufferCount(), 51u);
    EXPECT_EQ(pool->PackageCount(), 51u);

    held.push_back(pool->popByteBuffer());                                         // 50 buffers
    // 51 + 149 makes 200 packages against 50 buffers. Exactly half is not more than half, so the
    // short buffer stack alone triggers the refill, and both kinds gain 100: 150 buffers and 300
    // packages.
    for (int i = 0; i < 149; ++i) pool->pushDp(std::make_shared<CDataPackage>());  // 200 packages
    pool->initPool();
    EXPECT_EQ(pool->BufferCount(), 150u);
    EXPECT_EQ(pool->PackageCount(), 300u);
}

TEST_F(PoolTest, PopFromEmptyStackRefillsBothKinds) {
    auto pool = Pool();
    pool->initPool();
    std::vector<std::shared_ptr<CByteBuffer>> held;
    // The first 100 pops empty the stack. The 101st refills it with 100 and takes one, leaving 99,
    // and the same refill lifts the packages from 100 to 200.
    for (int i = 0; i < 101; ++i) held.push_back(pool->popByteBuffer());
    EXPECT_EQ(pool->BufferCount(), 99u);
    EXPECT_EQ(pool->PackageCount(), 200u);
    // All popped buffers are still held here, so no address can have been reused and 101 distinct
    // pointers prove 101 distinct objects.
    std::set<CByteBuffer*> distinct;
    for (auto& b : held) distinct.insert(b.get());
    EXPECT_EQ(distinct.size(), 101u);

    // A pop on a pool that was never filled creates the stacks first.
    CByteBufferPool::ClearInstance();
    auto p = CByteBufferPool::getInstance()->popDp();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->magic, 0xC0074346u);
    EXPECT_EQ(CByteBufferPool::getInstance()->PackageCount(), 99u);
}

// The receive path takes packages and never buffers: the refills it causes
// leave the buffer stack within two refills, cycle after cycle, and the
// other way round for senders.
TEST_F(PoolTest, RefillsForOneKindKeepTheOtherBounded) {
    auto pool = Pool();
    pool->initPool();
    size_t packagesAfterFirst = 0;
    for (int cycle = 0; cycle < 5; ++cycle) {
        std::vector<std::shared_ptr<CDataPackage>> held;
        // 10000 pops from a stock of 100 need 99 refills of 100. If each of them also added 100
        // buffers, the buffer stack would reach 10000 instead of staying within 200.
        for (int i = 0; i < 10000; ++i) held.push_back(pool->popDp());
        EXPECT_LE(pool->BufferCount(), 200u) << cycle;
        for (auto& p : held) pool->pushDp(std::move(p));
        // Once the first cycle has returned its packages, the stack can serve the later cycles
        // without a refill, so the count must not move again.
        if (cycle == 0) packagesAfterFirst = pool->PackageCount();
        EXPECT_EQ(pool->PackageCount(), packagesAfterFirst) << cycle;
        EXPECT_GE(pool->PackageCount(), 10000u);
    }
    CByteBufferPool::ClearInstance();
    pool = Pool();
    pool->initPool();
    std::vector<std::shared_ptr<CByteBuffer>> sent;
    for (int i = 0; i < 10000; ++i) sent.push_back(pool->popByteBuffer());
    EXPECT_LE(pool->PackageCount(), 200u);
}

TEST_F(PoolTest, ReturnedPackageComesBackEmptyWithItsHeaderFields) {
    auto pool = Pool();
    pool->initPool();
    auto p = pool->popDp();
    EXPECT_EQ(pool->TmpPackage(), p) << "a pop without a refill is remembered";
    p->serialno = 9;
    p->servantname = 1000;
    p->size = 3;
    p->WriteBytes(std::string_view("abc"));
    // The return empties the contents but leaves serialno, servantname and size alone. Whoever
    // takes the package next still sees 9, 1000 and 3 and has to overwrite them. The size field
    // can thus say 3 while GetLength is 0.
    pool->pushDp(p);
    auto again = pool->popDp();
    EXPECT_EQ(again, p);
    EXPECT_EQ(again->GetLength(), 0);
    EXPECT_EQ(again->GetSize(), 0);
    EXPECT_EQ(again->serialno, 9u);
    EXPECT_EQ(again->servantname, 1000u);
    EXPECT_EQ(again->size, 3u);
    EXPECT_EQ(again->magic, CDataPackage::MAGIC);
    EXPECT_EQ(again->version, 0);
    EXPECT_EQ(again->checksum, 0u);
    EXPECT_EQ(again->flag, 0);
}

TEST_F(PoolTest, PoolSizeZeroMakesAnEmptyPopFail) {
    CByteBufferPool::POOL_SIZE = 0;
    auto pool = Pool();
    EXPECT_THROW(pool->popByteBuffer(), CByteBuffer::Error);
    EXPECT_THROW(pool->popDp(), CByteBuffer::Error);
    // The failed pops have still created the stacks; the refill simply had nothing to add.
    EXPECT_TRUE(pool->HasStacks());
    EXPECT_EQ(pool->BufferCount(), 0u);
    auto returned = std::make_shared<CByteBuffer>();
    pool->pushByteBuffer(returned);
    std::shared_ptr<CByteBuffer> again;
    EXPECT_NO_THROW(again = pool->popByteBuffer());
    EXPECT_EQ(again.get(), returned.get()) << "the returned buffer is the one handed out";
    EXPECT_EQ(pool->BufferCount(), 0u);
}

TEST_F(PoolTest, SomethingReturnedTwiceIsHandedOutOnce) {
    nettest::NetLogCapture log;
    // With refills adding nothing, p is the only object that can be in the pool, so the counts and
    // the last throwing pop show directly whether it was stored twice.
    CByteBufferPool::POOL_SIZE = 0;
    auto pool = Pool();
    auto p = std::make_shared<CDataPackage>();
    pool->pushDp(p);
    pool->pushDp(p);
    pool->pushByteBuffer(p);  // a package is a buffer: still the same object
    EXPECT_EQ(pool->PackageCount(), 1u);
    EXPECT_EQ(pool->BufferCount(), 0u);
    // Two warnings, one for the second pushDp and one for pushByteBuffer. The check covers both
    // stacks, so a package cannot slip into the buffer stack while it lies in the other.
    EXPECT_EQ(log.CountContaining(nettest::NetLogCapture::Level::Warning, "already returned"), 2u);
    EXPECT_EQ(pool->popDp(), p);
    EXPECT_THROW(pool->popDp(), CByteBuffer::Error);

    // Once taken out again it may be returned again.
    pool->pushDp(p);
    EXPECT_EQ(pool->PackageCount(), 1u);
}

TEST_F(PoolTest, RefusesWhatWouldPoisonThePool) {
    auto pool = Pool();
    auto closed = std::make_shared<CByteBuffer>();
    closed->Close();
    const std::string_view fixedBytes = "abc";
    auto fixed = std::make_shared<CByteBuffer>(fixedBytes);
    EXPECT_THROW(pool->pushByteBuffer(nullptr), CByteBuffer::Error);
    EXPECT_THROW(pool->pushDp(nullptr), CByteBuffer::Error);
    EXPECT_THROW(pool->pushByteBuffer(closed), CByteBuffer::Error);
    EXPECT_THROW(pool->pushByteBuffer(fixed), CByteBuffer::Error);
    // A refused object must be turned away before it is stored, so the four throws leave the stack
    // empty.
    EXPECT_EQ(pool->BufferCount(), 0u);
}

TEST_F(PoolTest, OtherPoolObjectsWorkOnTheSingletonExceptInitPool) {
    CByteBufferPool other;
    // initPool fills the stacks of the object it is called on, while pops and returns through that
    // object go to the singleton. That is why other stays at 100 whatever is taken through it.
    other.initPool();
    EXPECT_EQ(other.BufferCount(), 100u);
    EXPECT_FALSE(Pool()->HasStacks());
    auto b = other.popByteBuffer();  // from the singleton, which refills
    // The singleton had no stacks, so the pop refilled it with 100 and took one.
    EXPECT_EQ(Pool()->BufferCount(), 99u);
    EXPECT_EQ(other.BufferCount(), 100u);
    other.pushByteBuffer(b);
    EXPECT_EQ(Pool()->BufferCount(), 100u);
    EXPECT_EQ(other.toString(), "cbytebuff size:100, cdatapackage size:100");
}

TEST_F(PoolTest, RestartDropsThePoolAndOldPackagesJoinTheNewOne) {
    auto old = Pool();
    old->initPool();
    auto p = old->popDp();
    old->pushDp(p);  // now held by the old pool's stack
    CByteBufferPool::ClearInstance();
    // PeekInstance shows that the instance is gone without creating a new one, which getInstance
    // would do.
    EXPECT_EQ(CByteBufferPool::PeekInstance(), nullptr);
    auto fresh = Pool();
    EXPECT_NE(fresh, old);
    // The old pool is still alive and still holds p. Being returned counts per pool, so that does
    // not stop the new one from accepting it.
    fresh->pushDp(p);  // a different pool: accepted
    EXPECT_EQ(fresh->PackageCount(), 1u);
}

// Three threads take and return as the main, network and heartbeat threads
// do; a tiny POOL_SIZE makes refills race with pops.
TEST_F(PoolTest, ConcurrentTakersNeverShareAnObject) {
    CByteBufferPool::POOL_SIZE = 2;
    std::mutex inUseLock;
    std::set<const void*> inUse;
    std::atomic<int> faults{0};
    // An address already in the set means that another holder has not let go of it yet, which
    // counts as a fault.
    auto claim = [&](const void* p) {
        std::lock_guard<std::mutex> lock(inUseLock);
        if (!inUse.insert(p).second) ++faults;
    };
    auto release = [&](const void* p) {
        std::lock_guard<std::mutex> lock(inUseLock);
        inUse.erase(p);
    };
    auto worker = [&](int id) {
        for (int i = 0; i < 3000; ++i) {
            auto pool = CByteBufferPool::getInstance();
            auto b = pool->popByteBuffer();
            auto d = pool->popDp();
            claim(b.get());
            claim(d.get());
            b->WriteInt(id);
            d->WriteInt(i);
            // Reset goes back to the start without losing the contents, so the values just written
            // can be read again. A second user of the same object would have disturbed them.
            b->Reset();
            d->Reset();
            if (b->ReadInt() != id || d->ReadInt() != i) ++faults;
            // Both objects leave the set before they go back to the pool. The other way round,
            // another thread could pop and claim one before it was erased, and a fault would be
            // counted wrongly.
            release(b.get());
            release(d.get());
            pool->pushByteBuffer(b);
            pool->pushDp(d);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) threads.emplace_back(worker, t);
    for (auto& t : threads) t.join();
    EXPECT_EQ(faults.load(), 0);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NET_HEAP_FIGURES 0  // the sanitizers' allocators keep their own books
#else
#define NET_HEAP_FIGURES 1
#endif

namespace {
// Bytes in use from the ordinary heap plus bytes in separately mapped blocks, since large
// allocations such as a long queue's storage land in the second figure.
size_t HeapInUse() {
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}
}  // namespace

// The receive cap counts each queued frame at CRecvQueues::Footprint; the
// allocator's own books say what received frames really hold, taken from
// the pool and queued as the network thread does it, then delivered back
// into the pool: never more than the footprint, and not so much less that
// the cap would be far below what it says.
TEST_F(PoolTest, QueuedFramesHoldNoMoreHeapThanTheirFootprint) {
    if (!NET_HEAP_FIGURES) GTEST_SKIP() << "heap figures need the plain allocator";
    constexpr size_t kFrames = 20000;
    for (size_t body : {size_t(0), size_t(1), size_t(24), size_t(96), size_t(200), size_t(1000), size_t(5000)}) {
        SCOPED_TRACE(body);
        CByteBufferPool::ClearInstance();
        const std::vector<uint8_t> bytes(body, 0x5A);
        // The baseline is taken after the old pool is gone and the sample body exists, so neither
        // distorts the difference.
        const size_t before = HeapInUse();
        size_t footprint = 0, most = 0;
        {
            CNet::CRecvQueues queues;
            std::vector<CNet::CRecvQueues::Entry> batch;
            std::vector<std::shared_ptr<CDataPackage>> stock;
            for (size_t i = 0; i < kFrames;) {
                stock.clear();
                Pool()->popDps(256, stock);
                for (size_t k = 0; k < stock.size() && i < kFrames; ++k, ++i) {
                    auto pkg = std::move(stock[k]);
                    CNet::CMsgFrame::FillPackage(*pkg, {uint32_t(i), 1000, uint32_t(body)}, bytes);
                    footprint = CNet::CRecvQueues::Footprint(pkg->GetCapacity());
                    batch.push_back({CNet::MSG, std::move(pkg), 1, uint32_t(footprint)});
                    // AppendAll has to leave the batch empty, or this size would not be met a
                    // second time and the backlog checked below would not add up.
                    if (batch.size() == 1024) queues.AppendAll(batch);
                }
            }
            queues.AppendAll(batch);
            // Swapping with an empty vector gives the storage back, which clear would not do.
            // Otherwise the scratch vectors would be measured as part of the queued frames.
            std::vector<CNet::CRecvQueues::Entry>().swap(batch);
            std::vector<std::shared_ptr<CDataPackage>>().swap(stock);
            EXPECT_EQ(queues.Backlog(1), kFrames * footprint);
            most = HeapInUse() - before;
            // Two rounds, because entries may lie in both queues: the first empties the read
            // queue, and the flip then brings the other one forward.
            for (int round = 0; round < 2; ++round) {
                CNet::CRecvQueues::Entry e;
                while (queues.TakeOne(e)) Pool()->pushDp(std::move(e.package));
                queues.FlipWhenReadEmpty();
            }
            EXPECT_EQ(Pool()->PackageCount(), kFrames);  // whole refills of 100, every package used
            // Measured again after delivery, as the packages now sit in the pool and the peak may
            // be here.
            most = std::max(most, HeapInUse() - before);
        }
        EXPECT_LE(most, kFrames * footprint);
        // With a footprint of 300 bytes, for example, 20000 frames must hold between 4,000,000 and
        // 6,000,000 bytes.
        EXPECT_GE(most, kFrames * footprint * 2 / 3);
    }
}
