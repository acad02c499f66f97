#pragma once
// Memory for the large arrays of long lists (rows of a million titles, their
// sort keys), taken straight from the system. Where the system offers large
// pages, such memory asks for them: touching fresh memory costs one page fault
// per page, and on some machines (virtual ones above all) a fault costs
// microseconds, so tens of megabytes in 4 KiB pages cost far more than the
// work done in them.
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace lorvo {

// At least `bytes` bytes, aligned for any type, untouched (the system hands
// them out as they are first written). Throws std::bad_alloc.
void* allocateLarge(std::size_t bytes);
// Gives back what allocateLarge returned for the same `bytes`.
void freeLarge(void* memory, std::size_t bytes) noexcept;

// Sets the C library's heap (glibc) up for long lists, once, at start:
// - freed blocks of up to 32 MiB are kept for the next allocation instead of
//   going back to the system, so a list filled again or a window opened
//   again writes into pages it already has instead of faulting in fresh ones;
// - the heap's next tens of megabytes ask for large pages, as the large
//   arrays do: the view of a million rows takes 8 MiB of the heap at once.
// Elsewhere it does nothing.
void prepareHeap();

// An array of trivially copyable T whose elements are left uninitialised:
// nothing is written (and no page touched) until the caller writes it.
template <typename T> class LargeArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    LargeArray() = default;
    explicit LargeArray(std::size_t capacity)
        : m_data(capacity ? static_cast<T*>(allocateLarge(capacity * sizeof(T))) : nullptr), m_capacity(capacity)
    {
    }
    ~LargeArray() { release(); }
    LargeArray(LargeArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    LargeArray& operator=(LargeArray&& other) noexcept
    {
        if (this != &other) {
            release();
            m_data = std::exchange(other.m_data, nullptr);
            m_capacity = std::exchange(other.m_capacity, 0);
        }
        return *this;
    }
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t capacity() const { return m_capacity; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }

    // Room for at least `capacity` elements; the first `keep` are carried over.
    void grow(std::size_t capacity, std::size_t keep)
    {
        if (capacity <= m_capacity)
            return;
        LargeArray bigger(capacity);
        if (keep > 0)
            std::memcpy(static_cast<void*>(bigger.m_data), m_data, keep * sizeof(T));
        *this = std::move(bigger);
    }

private:
    void release() noexcept
    {
        if (m_data)
            freeLarge(m_data, m_capacity * sizeof(T));
        m_data = nullptr;
        m_capacity = 0;
    }

    T* m_data = nullptr;
    std::size_t m_capacity = 0;
};

} // namespace lorvo
