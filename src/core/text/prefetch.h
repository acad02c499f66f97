#pragma once
// Asking for a cache line before it is needed, so that several misses are in
// flight at once instead of one after another. Where the compiler cannot say
// so, nothing happens. A prefetch never faults: an address past the end of
// the data is harmless.

namespace lorvo {

inline void prefetchForRead(const void* at)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(at, 0);
#else
    (void)at;
#endif
}

inline void prefetchForWrite(const void* at)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(at, 1);
#else
    (void)at;
#endif
}

} // namespace lorvo
