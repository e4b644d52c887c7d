#include "system/net/CNet/CRecvQueues.h"

#include "system/net/CByteBufferPool.h"

#include <utility>
#include <vector>

namespace CNet {

CRecvQueues::~CRecvQueues() = default;

std::deque<CRecvQueues::Entry>& CRecvQueues::ReadQueueLocked() { return globalLock ? m_recvMsgs1 : m_recvMsgs2; }

std::deque<CRecvQueues::Entry>& CRecvQueues::WriteQueueLocked() { return globalLock ? m_recvMsgs2 : m_recvMsgs1; }

void CRecvQueues::Append(int32_t key, std::shared_ptr<CDataPackage> package, uint64_t owner) {
    std::lock_guard<std::mutex> lock(m_lock);
    WriteQueueLocked().push_back(Entry{key, std::move(package), owner});
}

void CRecvQueues::AppendAll(std::vector<Entry>& entries) {
    if (entries.empty()) return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto& q = WriteQueueLocked();
        for (auto& e : entries) q.push_back(std::move(e));
    }
    entries.clear();
}

bool CRecvQueues::TakeOne(Entry& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto& q = ReadQueueLocked();
    if (q.empty()) return false;
    out = std::move(q.front());
    q.pop_front();
    return true;
}

void CRecvQueues::FlipWhenReadEmpty() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (ReadQueueLocked().empty()) globalLock = !globalLock;
}

void CRecvQueues::DiscardFrom(uint64_t owner) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::shared_ptr<CDataPackage>> removed;
    for (auto* q : {&m_recvMsgs1, &m_recvMsgs2}) {
        for (auto it = q->begin(); it != q->end();) {
            if (it->owner == owner) {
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

}  // namespace CNet
