#pragma once
// Engine-internal: recycled memory for engine objects. Scenes make and drop
// objects by the hundred each frame, more of one size than the general
// allocator keeps at hand, so each thread keeps freed blocks by size and
// hands them out again. A block may be freed on another thread than the one
// that took it; it then joins that thread's lists. Sizes above kLargest go
// straight to operator new. Under AddressSanitizer every block is a plain
// allocation, so use after free is still caught.

#include <cstddef>

namespace engine {

class BlockPool {
public:
    static constexpr std::size_t kLargest = 1024;

    static void* Allocate(std::size_t size);
    // `size` is the size given to Allocate.
    static void Free(void* block, std::size_t size) noexcept;

    // Blocks this thread keeps for reuse (tests).
    static std::size_t KeptBlocks();
};

}  // namespace engine
