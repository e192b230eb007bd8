#include "spreadsheet/HeapGrowth.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace spreadsheet {

namespace {
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
constexpr int kHeapStep = 64 << 20;
// The largest block the allocator keeps on the heap rather than mapping it
// on its own (the most it allows).
constexpr int kLargestOnHeap = 32 << 20;
// A block larger than the free end of a heap that has not grown yet, so
// that taking it makes the heap grow by a whole step now.
constexpr std::size_t kProbe = std::size_t(1) << 20;
} // namespace

void prepareHeapForWorkbooks()
{
    mallopt(M_MMAP_THRESHOLD, kLargestOnHeap);
    mallopt(M_TOP_PAD, kHeapStep);
    void* probe = std::malloc(kProbe);
    if (!probe) {
        return;
    }
    // The free end of the heap starts where the probe lies and runs to the
    // break; only whole huge pages inside it can be advised.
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
