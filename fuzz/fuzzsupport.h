#pragma once
// Shared by the fuzz targets: a failed property aborts with a message, which
// libFuzzer reports as a finding and saves the input that caused it.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::lorvo::fuzz::fail(#condition, __FILE__, __LINE__);                                                       \
    } while (false)

namespace lorvo::fuzz {

[[noreturn]] inline void fail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
    std::abort();
}

// The input as bytes, without a copy.
inline QByteArrayView bytesOf(const uint8_t* data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace lorvo::fuzz
