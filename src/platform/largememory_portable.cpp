// Large arrays where the system offers no large pages to ask for: the C
// library's heap.
#include "platform/largememory.h"

#include <cstdlib>

namespace lorvo {

void* allocateLarge(std::size_t bytes)
{
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void freeLarge(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void prepareHeap() {}

} // namespace lorvo
