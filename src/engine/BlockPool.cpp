#include "engine/BlockPool.h"

#include <sys/mman.h>

#include <atomic>
#include <mutex>
#include <new>

namespace engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = BlockPool::kLargest / kGrain;
constexpr std::size_t kSlabBytes = BlockPool::kSlabBytes;
// Two cache lines: blocks of a line's size (or a multiple) start on a line.
constexpr std::size_t kHeaderBytes = 128;
// Empty slabs a thread keeps for its next needs; the rest go back at once.
constexpr std::size_t kKeptEmpty = 4;

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }
std::size_t BlockBytes(std::size_t sizeClass) { return (sizeClass + 1) * kGrain; }

struct FreeBlock {
    FreeBlock* next;
};

struct Heap;

enum class SlabState : uint8_t { Current, Partial, Full, Empty };

// The header at the start of every slab.
struct Slab {
    // The owner's alone (under g_lock for the shared heap and once the
    // owner is gone).
    FreeBlock* free = nullptr;
    char* bump = nullptr;  // blocks never handed out start here
    char* bumpEnd = nullptr;
    uint32_t live = 0;  // handed out and not freed back
    uint16_t sizeClass = 0;
    SlabState state = SlabState::Empty;
    Slab* prev = nullptr;  // in the owner's list for the state
    Slab* next = nullptr;
    // Null once the owner thread has ended; only the owner sets it to
    // anything else, and only under g_lock to null.
    std::atomic<Heap*> owner{nullptr};
    // Under g_lock: blocks other threads freed, and the owner's list of
    // slabs that have some.
    FreeBlock* remote = nullptr;
    Slab* pendingNext = nullptr;
    bool pending = false;
};
static_assert(sizeof(Slab) <= kHeaderBytes);
static_assert(kSlabBytes % kHeaderBytes == 0 && (kSlabBytes & (kSlabBytes - 1)) == 0);

Slab* SlabOf(const void* block) {
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{kSlabBytes} - 1));
}

std::mutex g_lock;  // remote frees, ended owners, the shared heap
std::atomic<std::size_t> g_mapped{0};

Slab* MapSlab() {
    constexpr int kProt = PROT_READ | PROT_WRITE;
    constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS;
    void* p = ::mmap(nullptr, kSlabBytes, kProt, kFlags, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (reinterpret_cast<uintptr_t>(p) % kSlabBytes != 0) {
        // Map twice the size and keep the aligned middle. (New mappings
        // usually sit just below the last, so most slabs after the first
        // come aligned at once.)
        ::munmap(p, kSlabBytes);
        char* wide = static_cast<char*>(::mmap(nullptr, 2 * kSlabBytes, kProt, kFlags, -1, 0));
        if (wide == MAP_FAILED) return nullptr;
        const uintptr_t at = (reinterpret_cast<uintptr_t>(wide) + kSlabBytes - 1) & ~(uintptr_t{kSlabBytes} - 1);
        char* aligned = reinterpret_cast<char*>(at);
        const std::size_t head = static_cast<std::size_t>(aligned - wide);
        if (head != 0) ::munmap(wide, head);
        if (kSlabBytes - head != 0) ::munmap(aligned + kSlabBytes, kSlabBytes - head);
        p = aligned;
    }
    g_mapped.fetch_add(1, std::memory_order_relaxed);
    return ::new (p) Slab;
}

void UnmapSlab(Slab* s) {
    s->~Slab();
    ::munmap(s, kSlabBytes);
    g_mapped.fetch_sub(1, std::memory_order_relaxed);
}

struct SlabList {
    Slab* head = nullptr;
    std::size_t count = 0;
    void Push(Slab* s) {
        s->prev = nullptr;
        s->next = head;
        if (head) head->prev = s;
        head = s;
        ++count;
    }
    void Remove(Slab* s) {
        if (s->prev)
            s->prev->next = s->next;
        else
            head = s->next;
        if (s->next) s->next->prev = s->prev;
        s->prev = s->next = nullptr;
        --count;
    }
    Slab* Pop() {
        Slab* s = head;
        if (s) Remove(s);
        return s;
    }
};

// One thread's slabs (or, under g_lock, the shared heap of threads whose
// own heap has ended).
struct Heap {
    Slab* current[kClasses] = {};  // where each class allocates
    SlabList partial[kClasses];    // others of the class with free blocks
    SlabList full;
    SlabList empty;
    std::size_t assigned = 0;  // current, partial and full slabs
    // Under g_lock.
    Slab* pending = nullptr;
    std::atomic<bool> hasPending{false};

    static void* Take(Slab* s, std::size_t c) {
        if (FreeBlock* b = s->free) {
            s->free = b->next;
            ++s->live;
            return b;
        }
        if (s->bump != s->bumpEnd) {
            void* p = s->bump;
            s->bump += BlockBytes(c);
            ++s->live;
            return p;
        }
        return nullptr;
    }

    void* Allocate(std::size_t c) {
        if (Slab* s = current[c]) {
            if (void* p = Take(s, c)) return p;
        }
        return AllocateSlow(c);
    }

    void* AllocateSlow(std::size_t c) {
        Collect();
        Slab* s = current[c];
        if (s) {
            if (void* p = Take(s, c)) return p;
            s->state = SlabState::Full;
            full.Push(s);
            current[c] = nullptr;
        }
        Slab* n = partial[c].Pop();
        if (!n) {
            n = empty.Pop();
            if (!n) n = MapSlab();
            if (!n) return nullptr;
            Format(n, c);
        }
        n->state = SlabState::Current;
        current[c] = n;
        return Take(n, c);
    }

    void Format(Slab* s, std::size_t c) {
        s->free = nullptr;
        s->bump = reinterpret_cast<char*>(s) + kHeaderBytes;
        s->bumpEnd = s->bump + (kSlabBytes - kHeaderBytes) / BlockBytes(c) * BlockBytes(c);
        s->live = 0;
        s->sizeClass = static_cast<uint16_t>(c);
        s->owner.store(this, std::memory_order_relaxed);
        ++assigned;
    }

    // The owner's own free.
    void Free(Slab* s, void* block) {
        auto* b = static_cast<FreeBlock*>(block);
        b->next = s->free;
        s->free = b;
        if (--s->live == 0 || s->state == SlabState::Full) Settle(s);
    }

    // After frees: a full slab has room again, and one that holds nothing
    // leaves its class (unless the class allocates from it).
    void Settle(Slab* s) {
        if (s->state == SlabState::Full) {
            full.Remove(s);
            s->state = SlabState::Partial;
            partial[s->sizeClass].Push(s);
        }
        if (s->live != 0 || s->state != SlabState::Partial) return;
        partial[s->sizeClass].Remove(s);
        --assigned;
        if (empty.count < kKeptEmpty) {
            s->state = SlabState::Empty;
            empty.Push(s);
        } else {
            UnmapSlab(s);
        }
    }

    // Takes back what other threads freed (under g_lock).
    void TakeRemoteLocked() {
        Slab* s = pending;
        pending = nullptr;
        hasPending.store(false, std::memory_order_relaxed);
        while (s) {
            Slab* nextSlab = s->pendingNext;
            s->pendingNext = nullptr;
            s->pending = false;
            FreeBlock* b = s->remote;
            s->remote = nullptr;
            while (b) {
                FreeBlock* nextBlock = b->next;
                b->next = s->free;
                s->free = b;
                --s->live;
                b = nextBlock;
            }
            Settle(s);
            s = nextSlab;
        }
    }

    void Collect() {
        if (!hasPending.load(std::memory_order_acquire)) return;
        std::lock_guard<std::mutex> lock(g_lock);
        TakeRemoteLocked();
    }

    // The owner thread ends (under g_lock): empty slabs go back, the others
    // stay until their last block is freed.
    void AbandonLocked() {
        TakeRemoteLocked();
        auto leave = [](Slab* s) {
            if (s->live == 0)
                UnmapSlab(s);
            else
                s->owner.store(nullptr, std::memory_order_relaxed);
        };
        for (std::size_t c = 0; c < kClasses; ++c) {
            if (Slab* s = current[c]) leave(s);
            current[c] = nullptr;
            while (Slab* s = partial[c].Pop()) leave(s);
        }
        while (Slab* s = full.Pop()) leave(s);
        while (Slab* s = empty.Pop()) UnmapSlab(s);
        assigned = 0;
    }
};

// Threads whose heap has ended (their thread-local destructors still run)
// allocate here, under g_lock.
constinit Heap g_shared;

thread_local Heap* t_heap = nullptr;
thread_local bool t_heapGone = false;

struct HeapHolder {
    Heap heap;
    ~HeapHolder() {
        t_heap = nullptr;
        t_heapGone = true;
        std::lock_guard<std::mutex> lock(g_lock);
        heap.AbandonLocked();
    }
};
thread_local HeapHolder t_holder;

void* AllocateWithoutHeap(std::size_t c) {
    if (!t_heapGone) {
        t_heap = &t_holder.heap;
        return t_heap->Allocate(c);
    }
    std::lock_guard<std::mutex> lock(g_lock);
    return g_shared.Allocate(c);
}

// A block of another thread's slab, of an ended thread's, or of the
// shared heap's.
void FreeElsewhere(Slab* s, void* block) {
    std::lock_guard<std::mutex> lock(g_lock);
    Heap* owner = s->owner.load(std::memory_order_relaxed);
    if (!owner) {
        if (--s->live == 0) UnmapSlab(s);
        return;
    }
    if (owner == &g_shared) {
        g_shared.Free(s, block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = s->remote;
    s->remote = b;
    if (!s->pending) {
        s->pending = true;
        s->pendingNext = owner->pending;
        owner->pending = s;
        owner->hasPending.store(true, std::memory_order_release);
    }
}

// Everything but a freed block of the current slab: a fresh block, another
// slab, the thread's first block.
[[gnu::noinline]] void* AllocateSlowly(std::size_t c) {
    Heap* h = t_heap;
    void* p = h ? h->Allocate(c) : AllocateWithoutHeap(c);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

void* BlockPool::Allocate(std::size_t size) {
    if (!kPooled || size == 0 || size > kLargest) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    if (Heap* h = t_heap) [[likely]] {
        if (Slab* s = h->current[c]) [[likely]] {
            if (FreeBlock* b = s->free) {
                s->free = b->next;
                ++s->live;
                return b;
            }
        }
    }
    return AllocateSlowly(c);
}

void BlockPool::Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!kPooled || size == 0 || size > kLargest) {
        ::operator delete(block);
        return;
    }
    Slab* s = SlabOf(block);
    Heap* h = t_heap;
    if (h && s->owner.load(std::memory_order_relaxed) == h) {
        h->Free(s, block);
        return;
    }
    FreeElsewhere(s, block);
}

bool BlockPool::Pooled() { return kPooled; }

BlockPool::SlabInfo BlockPool::InfoOf(const void* block) {
    if (!kPooled || !block) return {};
    const Slab* s = SlabOf(block);
    std::lock_guard<std::mutex> lock(g_lock);
    return {s, s->live, s->owner.load(std::memory_order_relaxed) == nullptr};
}

std::size_t BlockPool::OwnedSlabs() { return t_heap ? t_heap->assigned : 0; }

std::size_t BlockPool::KeptEmptySlabs() { return t_heap ? t_heap->empty.count : 0; }

std::size_t BlockPool::MappedSlabs() { return g_mapped.load(std::memory_order_relaxed); }

}  // namespace engine
