#pragma once
// Engine-internal: recycled memory for engine objects. Scenes make and drop
// objects by the hundred each frame, and a frame's passes walk thousands of
// small components: blocks of one size class sit packed in slabs of their
// own (64 KiB, aligned to their size, so a block finds its slab by masking
// its address), each slab belonging to the thread that made it. A block
// freed on its slab's thread goes straight back to the slab; one freed on
// another thread joins the slab's remote list, which the owner takes back
// when it next runs short. A slab whose last block goes is kept for any
// size (a few per thread) or returned to the system. Slabs come from the
// system directly, never from the general heap, so they leave the layout
// of everything else allocated as it is. Sizes above kLargest go straight
// to operator new. Under AddressSanitizer every block is a plain
// allocation, so use after free is still caught.

#include <cstddef>
#include <cstdint>

namespace engine {

class BlockPool {
public:
    static constexpr std::size_t kLargest = 1024;
    static constexpr std::size_t kSlabBytes = std::size_t{64} * 1024;

    static void* Allocate(std::size_t size);
    // `size` is the size given to Allocate; any thread may free.
    static void Free(void* block, std::size_t size) noexcept;

    // What tests look at. Whether blocks come from slabs (not under
    // AddressSanitizer).
    static bool Pooled();
    // The slab a pooled block lies in, its live blocks, and whether the
    // thread that made it has ended.
    struct SlabInfo {
        const void* slab = nullptr;
        uint32_t liveBlocks = 0;
        bool ownerGone = false;
    };
    static SlabInfo InfoOf(const void* block);
    // Slabs this thread owns that hold blocks, and empty ones it keeps.
    static std::size_t OwnedSlabs();
    static std::size_t KeptEmptySlabs();
    // Slabs mapped by every thread, in use or kept.
    static std::size_t MappedSlabs();
};

}  // namespace engine
