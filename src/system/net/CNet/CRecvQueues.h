#pragma once
// The two receive queues a monitor shares with its connections, and the lock
// that guards them and the selector flag. Producers (the network thread, and
// the main thread's connect and close calls) append to one queue while the
// main thread reads the other; when the read queue runs empty the flag flips
// and the queues swap roles. The flag belongs to these queues alone: a
// released monitor that still drains must not turn a newer monitor's queues
// over, or that monitor's entries would reach the scripts out of order.
//
// Each entry remembers which connection raised it, so that closing one
// connection discards only its own undelivered entries: the messages of the
// other live connections still reach the scripts. The queues also keep each
// connection's backlog, the memory its entries not yet taken hold (see
// Footprint), so the connection can stop reading while the scripts are
// behind.
//
// Lock order: a connection's lock, then this lock, then the pool's lock.

#include "system/net/CDataPackage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace CNet {

class CRecvQueues {
public:
    struct Entry {
        int32_t key = 0;
        std::shared_ptr<CDataPackage> package;
        uint64_t owner = 0;  // id of the connection that raised it
        uint32_t bytes = 0;  // memory it holds (Footprint), counted in the backlog
    };

    // The heap an entry for a package with a body buffer of bodyCapacity
    // bytes holds while it waits, and once delivered back in the pool: the
    // package with its shared count, its body buffer, the queue slot and the
    // pool slot (the send buffers the pool's refills add beside packages are
    // bounded, so they are not counted), each heap block with the allocator's
    // header and rounding. Counting this rather than the frame's bytes makes
    // the cap bound real memory: a 108-byte frame holds about four times that.
    static constexpr size_t Footprint(size_t bodyCapacity) {
        return HeapBlock(kSharedCount + sizeof(CDataPackage)) + HeapBlock(bodyCapacity) + kQueueSlot + kPoolSlot;
    }

    CRecvQueues() = default;
    ~CRecvQueues();
    CRecvQueues(const CRecvQueues&) = delete;
    CRecvQueues& operator=(const CRecvQueues&) = delete;

    // Appends to the queue that producers use.
    void Append(int32_t key, std::shared_ptr<CDataPackage> package, uint64_t owner);
    // Appends every entry, in order, under one lock, and empties entries.
    void AppendAll(std::vector<Entry>& entries);
    // Main thread: takes the oldest entry of the read queue; false when empty.
    bool TakeOne(Entry& out);
    // Main thread: when the read queue is empty, flips the flag.
    void FlipWhenReadEmpty();
    // Takes every entry raised by owner out of both queues and returns its
    // package to the pool.
    void DiscardFrom(uint64_t owner);

    size_t Count() const;
    // Bytes of owner's entries not yet taken, and the most they have been.
    size_t Backlog(uint64_t owner) const;
    size_t PeakBacklog(uint64_t owner) const;
    // Drops owner's backlog record (the connection is gone; entries it left
    // are still delivered).
    void Forget(uint64_t owner);

private:
    // A heap block of n bytes: a size word in front, 16-byte steps, 32 at least.
    static constexpr size_t HeapBlock(size_t n) {
        return n == 0 ? 0 : std::max<size_t>(32, (n + 8 + 15) & ~size_t(15));
    }
    // The shared count make_shared puts in front of the package.
    static constexpr size_t kSharedCount = 2 * sizeof(void*);
    // A queue slot, and the share of the queue's block and map it stands for.
    static constexpr size_t kQueueSlot = sizeof(Entry) + sizeof(Entry) / 8;
    // A slot of the pool's stack, which doubles as it grows.
    static constexpr size_t kPoolSlot = 2 * sizeof(std::shared_ptr<CDataPackage>);

    std::deque<Entry>& ReadQueueLocked();
    std::deque<Entry>& WriteQueueLocked();
    void SettleLocked(const Entry& taken);

    struct BacklogRecord {
        size_t bytes = 0;
        size_t peak = 0;
    };

    mutable std::mutex m_lock;
    // Selects the queues: true, the main thread reads m_recvMsgs1 while
    // entries go to m_recvMsgs2; false, the reverse.
    bool globalLock = true;
    std::deque<Entry> m_recvMsgs1;
    std::deque<Entry> m_recvMsgs2;
    std::unordered_map<uint64_t, BacklogRecord> m_backlog;
};

}  // namespace CNet
