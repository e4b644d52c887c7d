#pragma once
// Free lists of ready-made buffers (outgoing frames) and data packages
// (received frames, connection-state messages), so the steady message flow
// allocates little. The main thread, the network thread and the heartbeat
// timer thread all take and return: one lock per pool guards both stacks, and
// a refill completes under it before anyone else pops.
//
// Every operation but initPool works on the singleton's stacks, whichever pool
// object it is called on. A buffer or package returned while it already sits
// in the pool is ignored (with a warning), so it is never handed out twice.

#include "system/net/CByteBuffer.h"
#include "system/net/CDataPackage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CByteBufferPool {
public:
    // How many buffers and how many packages one refill adds. Scripts may
    // change it; any thread may read it during a refill.
    static inline std::atomic<int32_t> POOL_SIZE{100};

    CByteBufferPool();
    ~CByteBufferPool();
    CByteBufferPool(const CByteBufferPool&) = delete;
    CByteBufferPool& operator=(const CByteBufferPool&) = delete;

    // The singleton, created empty (no stacks yet) on first use.
    static std::shared_ptr<CByteBufferPool> getInstance();
    // The `m_instance` field itself: read without creating, or replace it
    // (the restart path sets it to none; buffers held by the old pool go with it).
    static std::shared_ptr<CByteBufferPool> PeekInstance();
    static void SetInstance(std::shared_ptr<CByteBufferPool> pool);
    static void ClearInstance() { SetInstance(nullptr); }

    // Creates missing stacks of this object; then, unless both hold more than
    // POOL_SIZE / 2 entries, pushes POOL_SIZE new buffers and POOL_SIZE new
    // packages.
    void initPool();

    // Refill first when the stack is missing or empty: POOL_SIZE of the kind
    // taken, and of the other kind as many as keep its stack within
    // 2 x POOL_SIZE. Throws CByteBuffer::Error when it is still empty
    // (POOL_SIZE 0).
    std::shared_ptr<CByteBuffer> popByteBuffer();
    std::shared_ptr<CDataPackage> popDp();
    // Up to n packages appended to out under one lock, for a receive that
    // cuts many frames: takes what the stack holds, and refills (as popDp
    // does) only when it is empty before the first one; throws as popDp when
    // even then there is none. Returns how many were taken.
    size_t popDps(size_t n, std::vector<std::shared_ptr<CDataPackage>>& out);
    // Puts back packages taken by popDps and never handed out (still clean),
    // in reverse, so the stack is as it was before they were taken.
    void returnUnusedDps(std::vector<std::shared_ptr<CDataPackage>>& unused, size_t from);
    // Clear and push. A missing, closed or fixed-content buffer throws and is
    // not pushed; one already in the pool is ignored.
    void pushByteBuffer(std::shared_ptr<CByteBuffer> cbf);
    void pushDp(std::shared_ptr<CDataPackage> cdp);

    // "cbytebuff size:" N ", cdatapackage size:" M, for the singleton's stacks.
    std::string toString();

    // Free entries of this object's own stacks (0 for a missing stack).
    size_t BufferCount() const;
    size_t PackageCount() const;
    bool HasStacks() const;
    // The package most recently popped without a refill; nothing reads it.
    std::shared_ptr<CDataPackage> TmpPackage() const;

private:
    void InitPoolLocked();
    void RefillLocked(bool packagesRanOut);
    void AddBuffersLocked(int32_t n);
    void AddPackagesLocked(int32_t n);
    // Clears item and records it as held by this pool; false when it already is.
    bool AdmitLocked(CByteBuffer& item, const char* what);

    const uint64_t m_tag;  // marks which pool's stack holds a buffer
    mutable std::mutex m_lock;
    std::optional<std::vector<std::shared_ptr<CByteBuffer>>> m_Stack;
    std::optional<std::vector<std::shared_ptr<CDataPackage>>> m_DpStack;
    std::shared_ptr<CDataPackage> m_tmpCdp;
};
