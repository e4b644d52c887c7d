/*
 * Entries are written to one queue and read from the other, and the two swap roles once the reader
 * has emptied its own. A backlog record per owner grows as sized entries are appended and shrinks
 * as they are taken or discarded. One mutex guards it all.
 */
#include "system/net/CNet/CRecvQueues.h"

#include "system/net/CByteBufferPool.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace CNet {

CRecvQueues::~CRecvQueues() = default;

// Despite its name, globalLock is a plain flag that picks which queue is read; the other is
// written. The caller holds m_lock.
std::deque<CRecvQueues::Entry>& CRecvQueues::ReadQueueLocked() { return globalLock ? m_recvMsgs1 : m_recvMsgs2; }

std::deque<CRecvQueues::Entry>& CRecvQueues::WriteQueueLocked() { return globalLock ? m_recvMsgs2 : m_recvMsgs1; }

void CRecvQueues::SettleLocked(const Entry& taken) {
    if (taken.bytes == 0) return;
    auto it = m_backlog.find(taken.owner);
    // Subtracts at most what is recorded, so the unsigned count cannot wrap. After Forget there is
    // no record and nothing to settle.
    if (it != m_backlog.end()) it->second.bytes -= std::min<size_t>(it->second.bytes, taken.bytes);
}

void CRecvQueues::Append(int32_t key, std::shared_ptr<CDataPackage> package, uint64_t owner) {
    std::lock_guard<std::mutex> lock(m_lock);
    WriteQueueLocked().push_back(Entry{key, std::move(package), owner});
}

void CRecvQueues::AppendAll(std::vector<Entry>& entries) {
    if (entries.empty()) return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto& q = WriteQueueLocked();
        // A batch comes from one receive, so from one owner as a rule.
        BacklogRecord* record = nullptr;
        uint64_t recordOwner = 0;
        for (auto& e : entries) {
            if (e.bytes) {
                if (!record || recordOwner != e.owner) {
                    // The peak is brought up to date when the owner changes and after the loop.
                    // With 50 bytes waiting, a batch of 100 and 200 gives a backlog of 350 and a
                    // peak of at least 350.
                    if (record) record->peak = std::max(record->peak, record->bytes);
                    record = &m_backlog[e.owner];
                    recordOwner = e.owner;
                }
                record->bytes += e.bytes;
            }
            q.push_back(std::move(e));
        }
        if (record) record->peak = std::max(record->peak, record->bytes);
    }
    entries.clear();
}

bool CRecvQueues::TakeOne(Entry& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto& q = ReadQueueLocked();
    if (q.empty()) return false;
    out = std::move(q.front());
    q.pop_front();
    SettleLocked(out);
    return true;
}

void CRecvQueues::FlipWhenReadEmpty() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Flipping only on empty keeps arrival order, since older entries leave before newer ones
    // become readable.
    if (ReadQueueLocked().empty()) globalLock = !globalLock;
}

void CRecvQueues::DiscardFrom(uint64_t owner) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::shared_ptr<CDataPackage>> removed;
    for (auto* q : {&m_recvMsgs1, &m_recvMsgs2}) {
        for (auto it = q->begin(); it != q->end();) {
            if (it->owner == owner) {
                // Settled before removal so the backlog matches what is still queued; the peak
                // stays.
                SettleLocked(*it);
                removed.push_back(std::move(it->package));
                it = q->erase(it);
            } else {
                ++it;
            }
        }
    }
    // Returned under the queue lock: queue lock before pool lock.
    auto pool = CByteBufferPool::getInstance();
    for (auto& p : removed)
        if (p) pool->pushDp(std::move(p));
}

size_t CRecvQueues::Count() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_recvMsgs1.size() + m_recvMsgs2.size();
}

size_t CRecvQueues::Backlog(uint64_t owner) const {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_backlog.find(owner);
    return it == m_backlog.end() ? 0 : it->second.bytes;
}

size_t CRecvQueues::PeakBacklog(uint64_t owner) const {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_backlog.find(owner);
    return it == m_backlog.end() ? 0 : it->second.peak;
}

void CRecvQueues::Forget(uint64_t owner) {
    std::lock_guard<std::mutex> lock(m_lock);
    // A later sized entry from this owner starts a fresh record at zero.
    m_backlog.erase(owner);
}

}  // namespace CNet
