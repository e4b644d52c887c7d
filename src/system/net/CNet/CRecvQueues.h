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
// connection's backlog, the received bytes of its entries not yet taken, so
// the connection can stop reading while the scripts are behind.
//
// Lock order: a connection's lock, then this lock, then the pool's lock.

#include "system/net/CDataPackage.h"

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
        uint32_t bytes = 0;  // received bytes it stands for (frame header and body), counted in the backlog
    };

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
