// Large arrays on Linux: whole large pages from mmap with MADV_HUGEPAGE, and
// glibc's heap set up to keep freed blocks and to grow in large pages.
#include "platform/largememory.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lorvo {

namespace {
constexpr std::size_t kLargePage = std::size_t(2) << 20;
// From this size on, one large page (zeroed at memory speed) costs less than
// the small pages' faults.
constexpr std::size_t kFromBytes = std::size_t(256) << 10;

std::size_t largePages(std::size_t bytes)
{
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}
} // namespace

void* allocateLarge(std::size_t bytes)
{
    if (bytes >= kFromBytes) {
        // Whole large pages on a large-page boundary: map one page more and
        // give back the slack on either side.
        const std::size_t size = largePages(bytes);
        void* mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        char* const base = static_cast<char*>(mapped);
        char* const start = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(base) + kLargePage - 1) &
                                                    ~std::uintptr_t(kLargePage - 1));
        if (start > base)
            munmap(base, std::size_t(start - base));
        const std::size_t tail = std::size_t(base + size + kLargePage - (start + size));
        if (tail > 0)
            munmap(start + size, tail);
        // Only advice: where large pages are off or unavailable, small ones serve.
        madvise(start, size, MADV_HUGEPAGE);
        return start;
    }
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void freeLarge(void* memory, std::size_t bytes) noexcept
{
    if (!memory)
        return;
    if (bytes >= kFromBytes) {
        munmap(memory, largePages(bytes));
        return;
    }
    std::free(memory);
}

void prepareHeap()
{
#if defined(__GLIBC__)
    // Blocks below the threshold come from the heap rather than from fresh
    // mappings; the heap's free top is kept up to the trim threshold.
    constexpr std::size_t kMmapThreshold = std::size_t(32) << 20; // glibc's highest
    mallopt(M_MMAP_THRESHOLD, int(kMmapThreshold));
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // The heap grows by its free top, which the blocks below leave behind
    // when they are freed: large-page advice on them covers the heap's next
    // megabytes, where the window's own large allocations (a list view's
    // million row heights) then land. Only address space is taken here.
    constexpr std::size_t kBlock = kMmapThreshold - kLargePage; // served by the heap, not mapped
    constexpr int kBlocks = 3;
    void* blocks[kBlocks] = {};
    for (void*& block : blocks) {
        block = std::malloc(kBlock);
        if (!block)
            continue;
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t begin = (at + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
        const std::uintptr_t end = (at + kBlock) & ~std::uintptr_t(kLargePage - 1);
        if (end > begin)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // only advice
    }
    for (void* block : blocks)
        std::free(block);
#endif
}

} // namespace lorvo
