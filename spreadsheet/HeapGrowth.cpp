#include "spreadsheet/HeapGrowth.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace spreadsheet {

namespace {
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
constexpr int kHeapStep = 256 << 20;
// The largest block the allocator keeps on the heap rather than mapping it
// on its own (the most it allows).
constexpr int kLargestOnHeap = 32 << 20;
// The allocator's own limit on blocks mapped on their own.
constexpr int kMappedBlocks = 65536;
// How much a probe block outgrows all the heap's free room.
constexpr std::size_t kProbe = std::size_t(1) << 20;
} // namespace

void prepareHeapForWorkbooks()
{
    mallopt(M_MMAP_THRESHOLD, kLargestOnHeap);
    mallopt(M_TOP_PAD, kHeapStep);
    // A block larger than all the heap's free room together fits in none of
    // it: taking it makes the heap grow, a whole step beyond the block, and
    // given back it leaves the heap's free end a step long from where the
    // block began. Meanwhile no block is mapped on its own, so that this one
    // comes from the heap however large it is.
    mallopt(M_MMAP_MAX, 0);
    void* probe = std::malloc(mallinfo2().fordblks + kProbe);
    mallopt(M_MMAP_MAX, kMappedBlocks);
    if (!probe) {
        return;
    }
    // Only whole huge pages inside the free end can be advised.
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(probe) + kHugePage - 1) & ~(kHugePage - 1);
    std::free(probe);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
    if (end > start) {
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
}

void returnFreeHeap()
{
    malloc_trim(0);
}

} // namespace spreadsheet
