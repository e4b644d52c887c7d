/*
 * Keeps free buffers and free packages on two stacks, so that message bodies are reused instead of
 * allocated each time. The static pop and push methods fetch the current shared pool and work
 * under its lock, refilling a stack that has run out. An item's tag equals the pool's tag while it
 * is on a stack and becomes 0 when handed out, which is how a second return is noticed. A separate
 * mutex guards only which pool is current.
 */
#include "system/net/CByteBufferPool.h"

#include "system/net/CNet/CNetLog.h"

#include <algorithm>
#include <utility>

namespace {

// Starts at 1 because tag 0 marks an item that no pool holds.
std::atomic<uint64_t> g_nextTag{1};

std::mutex& InstanceMutex() {
    static std::mutex m;
    return m;
}

// A function-local static is built on first use, so it is ready even for callers that run during
// static initialisation. Access it only with InstanceMutex held.
std::shared_ptr<CByteBufferPool>& InstanceSlot() {
    static std::shared_ptr<CByteBufferPool> instance;
    return instance;
}

}  // namespace

CByteBufferPool::CByteBufferPool() : m_tag(g_nextTag.fetch_add(1)) {}

CByteBufferPool::~CByteBufferPool() = default;

// The returned pointer shares ownership, so a caller can finish with this pool even if SetInstance
// replaces it meanwhile.
std::shared_ptr<CByteBufferPool> CByteBufferPool::getInstance() {
    std::lock_guard<std::mutex> lock(InstanceMutex());
    auto& slot = InstanceSlot();
    if (!slot) slot = std::make_shared<CByteBufferPool>();
    return slot;
}

// Unlike getInstance it creates nothing, so the result may be null.
std::shared_ptr<CByteBufferPool> CByteBufferPool::PeekInstance() {
    std::lock_guard<std::mutex> lock(InstanceMutex());
    return InstanceSlot();
}

// Null is accepted; the next getInstance then makes a new pool.
void CByteBufferPool::SetInstance(std::shared_ptr<CByteBufferPool> pool) {
    std::shared_ptr<CByteBufferPool> old;
    {
        std::lock_guard<std::mutex> lock(InstanceMutex());
        old = std::exchange(InstanceSlot(), std::move(pool));
    }
    // The old pool (and whatever it holds) is released outside the lock.
}

void CByteBufferPool::initPool() {
    std::lock_guard<std::mutex> lock(m_lock);
    InitPoolLocked();
}

// The caller holds m_lock, as for every method ending in Locked. Topping up is skipped only when
// both stacks are more than half full; otherwise both grow by the full amount. With POOL_SIZE 100,
// stacks of 50 and 100 become 150 and 200.
void CByteBufferPool::InitPoolLocked() {
    if (!m_Stack) m_Stack.emplace();
    if (!m_DpStack) m_DpStack.emplace();
    const int32_t n = POOL_SIZE.load();
    const auto half = static_cast<int64_t>(n / 2);
    if (static_cast<int64_t>(m_Stack->size()) > half && static_cast<int64_t>(m_DpStack->size()) > half) return;
    AddBuffersLocked(n);
    AddPackagesLocked(n);
}

void CByteBufferPool::RefillLocked(bool packagesRanOut) {
    if (!m_Stack) m_Stack.emplace();
    if (!m_DpStack) m_DpStack.emplace();
    const int32_t n = POOL_SIZE.load();
    // The kind that ran out gets a full refill; the other, which nobody is
    // waiting for, only up to two refills' worth. The receive path takes
    // packages and never buffers: a full refill of both would add a hundred
    // buffers that nothing uses to every hundred packages taken, for ever.
    const int64_t cap = 2 * static_cast<int64_t>(n);
    // With n = 100 the cap is 200: 150 present leaves room for 50, and 250 present is clamped to
    // 0.
    const auto room = [&](size_t have) {
        return static_cast<int32_t>(std::clamp<int64_t>(cap - static_cast<int64_t>(have), 0, n));
    };
    if (packagesRanOut) {
        AddPackagesLocked(n);
        AddBuffersLocked(room(m_Stack->size()));
    } else {
        AddBuffersLocked(n);
        AddPackagesLocked(room(m_DpStack->size()));
    }
}

void CByteBufferPool::AddBuffersLocked(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        auto b = std::make_shared<CByteBuffer>();
        // Tagged before it goes on the stack, so that pushing an item still held here is
        // recognised as a repeat.
        b->m_poolTag = m_tag;
        m_Stack->push_back(std::move(b));
    }
}

void CByteBufferPool::AddPackagesLocked(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        auto p = std::make_shared<CDataPackage>();
        p->m_poolTag = m_tag;
        m_DpStack->push_back(std::move(p));
    }
}

std::shared_ptr<CByteBuffer> CByteBufferPool::popByteBuffer() {
    // Declared before the lock, so the mutex is released before this reference, possibly the last
    // one, can destroy the pool.
    auto pool = getInstance();
    std::lock_guard<std::mutex> lock(pool->m_lock);
    if (!pool->m_Stack || pool->m_Stack->empty()) pool->RefillLocked(false);
    // Tested again because a POOL_SIZE of 0 makes the refill add nothing.
    if (pool->m_Stack->empty())
        throw CByteBuffer::Error("CByteBufferPool.popByteBuffer: no free buffer and POOL_SIZE adds none");
    auto b = std::move(pool->m_Stack->back());
    pool->m_Stack->pop_back();
    // Clearing the tag marks the buffer as handed out; without this its later return would be
    // ignored as a duplicate.
    b->m_poolTag = 0;
    return b;
}

std::shared_ptr<CDataPackage> CByteBufferPool::popDp() {
    auto pool = getInstance();
    std::lock_guard<std::mutex> lock(pool->m_lock);
    const bool refill = !pool->m_DpStack || pool->m_DpStack->empty();
    if (refill) pool->RefillLocked(true);
    if (pool->m_DpStack->empty())
        throw CByteBuffer::Error("CByteBufferPool.popDp: no free package and POOL_SIZE adds none");
    auto p = std::move(pool->m_DpStack->back());
    pool->m_DpStack->pop_back();
    p->m_poolTag = 0;
    // Remembers the last package handed out, but not one that needed a refill. This extra
    // reference keeps the package alive until another replaces it.
    if (!refill) pool->m_tmpCdp = p;
    return p;
}

// Appends to out and may give fewer than n, since a refill happens only when the stack starts
// empty: with 3 free and n = 10 it returns 3. Callers must use the returned count.
size_t CByteBufferPool::popDps(size_t n, std::vector<std::shared_ptr<CDataPackage>>& out) {
    auto pool = getInstance();
    std::lock_guard<std::mutex> lock(pool->m_lock);
    const bool refill = !pool->m_DpStack || pool->m_DpStack->empty();
    if (refill) pool->RefillLocked(true);
    auto& stack = *pool->m_DpStack;
    if (stack.empty()) throw CByteBuffer::Error("CByteBufferPool.popDp: no free package and POOL_SIZE adds none");
    const size_t take = std::min(n, stack.size());
    for (size_t i = 0; i < take; ++i) {
        out.push_back(std::move(stack.back()));
        stack.pop_back();
        out.back()->m_poolTag = 0;
    }
    if (!refill && take > 0) pool->m_tmpCdp = out.back();
    return take;
}

// Only for packages nobody has filled: they skip AdmitLocked and so are not cleared. Returned
// entries become null while the vector keeps its size.
void CByteBufferPool::returnUnusedDps(std::vector<std::shared_ptr<CDataPackage>>& unused, size_t from) {
    if (from >= unused.size()) return;
    auto pool = getInstance();
    std::lock_guard<std::mutex> lock(pool->m_lock);
    if (!pool->m_DpStack) pool->m_DpStack.emplace();
    // Goes backwards to restore the stack order. If A, B and C were popped and from is 1, C goes
    // back first and then B, so B is the next one out, as before.
    for (size_t i = unused.size(); i > from; --i) {
        auto& p = unused[i - 1];
        if (!p || p->m_poolTag == pool->m_tag) continue;
        p->m_poolTag = pool->m_tag;
        pool->m_DpStack->push_back(std::move(p));
    }
}

// Closed and read-only items throw because they can never be written again, while a repeated
// return only warns.
bool CByteBufferPool::AdmitLocked(CByteBuffer& item, const char* what) {
    if (item.IsClosed()) throw CByteBuffer::Error(std::string("CByteBufferPool.") + what + ": the buffer is closed");
    if (item.IsReadOnly())
        throw CByteBuffer::Error(std::string("CByteBufferPool.") + what +
                                 ": a buffer made over fixed bytes cannot be reused");
    if (item.m_poolTag == m_tag) {
        CNet::CNetLog::Warning(std::string("CByteBufferPool.") + what + ": already returned, ignored");
        return false;
    }
    // Empties the item but keeps its capacity, so the next user can often write without
    // allocating.
    item.Clear();
    item.m_poolTag = m_tag;
    return true;
}

void CByteBufferPool::pushByteBuffer(std::shared_ptr<CByteBuffer> cbf) {
    if (!cbf) throw CByteBuffer::Error("CByteBufferPool.pushByteBuffer: the buffer is absent");
    auto pool = getInstance();
    std::lock_guard<std::mutex> lock(pool->m_lock);
    // A duplicate must stop here, or one buffer would be on the stack twice and reach two users.
    if (!pool->AdmitLocked(*cbf, "pushByteBuffer")) return;
    if (!pool->m_Stack) pool->m_Stack.emplace();
    pool->m_Stack->push_back(std::move(cbf));
}

void CByteBufferPool::pushDp(std::shared_ptr<CDataPackage> cdp) {
    if (!cdp) throw CByteBuffer::Error("CByteBufferPool.pushDp: the package is absent");
    auto pool = getInstance();
    std::lock_guard<std::mutex> lock(pool->m_lock);
    if (!pool->AdmitLocked(*cdp, "pushDp")) return;
    if (!pool->m_DpStack) pool->m_DpStack.emplace();
    pool->m_DpStack->push_back(std::move(cdp));
}

// Each count takes the lock by itself, so the two numbers may come from different moments. Holding
// m_lock here would deadlock, as the mutex is not recursive.
std::string CByteBufferPool::toString() {
    auto pool = getInstance();
    return "cbytebuff size:" + std::to_string(pool->BufferCount()) +
           ", cdatapackage size:" + std::to_string(pool->PackageCount());
}

// A stack not yet created and an empty one both count as 0; HasStacks tells them apart.
size_t CByteBufferPool::BufferCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_Stack ? m_Stack->size() : 0;
}

size_t CByteBufferPool::PackageCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_DpStack ? m_DpStack->size() : 0;
}

bool CByteBufferPool::HasStacks() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_Stack && m_DpStack;
}

// May be null, and the package may still be in use by whoever popped it.
std::shared_ptr<CDataPackage> CByteBufferPool::TmpPackage() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_tmpCdp;
}
