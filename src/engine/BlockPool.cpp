#include "engine/BlockPool.h"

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
// What one thread keeps of one size at most; the rest goes back at once.
constexpr std::size_t kKeptBytes = std::size_t{256} * 1024;

struct FreeBlock {
    FreeBlock* next;
};

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

struct Lists {
    FreeBlock* head[kClasses] = {};
    std::size_t count[kClasses] = {};
    ~Lists();
};

// Set once this thread's lists are gone (thread exit): blocks freed after
// that go straight back.
thread_local bool t_listsGone = false;
thread_local Lists t_lists;

Lists::~Lists() {
    for (std::size_t c = 0; c < kClasses; ++c) {
        while (FreeBlock* b = head[c]) {
            head[c] = b->next;
            ::operator delete(b);
        }
        count[c] = 0;
    }
    t_listsGone = true;
}

}  // namespace

void* BlockPool::Allocate(std::size_t size) {
    if (!kPooled || size == 0 || size > kLargest) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    // Always the class's full size: the block may join a list later.
    if (t_listsGone) return ::operator new((c + 1) * kGrain);
    Lists& l = t_lists;
    if (FreeBlock* b = l.head[c]) {
        l.head[c] = b->next;
        --l.count[c];
        return b;
    }
    return ::operator new((c + 1) * kGrain);
}

void BlockPool::Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!kPooled || size == 0 || size > kLargest || t_listsGone) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(size);
    Lists& l = t_lists;
    if (l.count[c] * (c + 1) * kGrain >= kKeptBytes) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = l.head[c];
    l.head[c] = b;
    ++l.count[c];
}

std::size_t BlockPool::KeptBlocks() {
    if (t_listsGone) return 0;
    std::size_t n = 0;
    for (std::size_t c = 0; c < kClasses; ++c) n += t_lists.count[c];
    return n;
}

}  // namespace engine
