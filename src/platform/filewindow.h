#pragma once
// A read-only view of part of an open file, mapped into memory: a pass that
// looks at a few bytes of each record reads those bytes where the system
// keeps the file, instead of copying every byte into a buffer first.
#include <QtGlobal>

#include <functional>

class QFile;

namespace lorvo {

class FileWindow {
public:
    FileWindow() = default;
    ~FileWindow();
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    // Whether this system maps files at all; where it does not, read instead.
    static bool supported();
    // Maps bytes [offset, offset + length) of a file open for reading (any
    // earlier view is let go first). False when it cannot be mapped.
    bool map(QFile& file, qint64 offset, qint64 length);
    const char* data() const { return m_data; }

private:
    void unmap();
    void* m_base = nullptr;
    size_t m_mappedBytes = 0;
    const char* m_data = nullptr;
};

// Runs `read`, which reads from mapped views. A file cut shorter by another
// program while it is mapped makes such a read fault; the fault ends `read`
// where it stood (nothing after that point runs, and the objects it was
// building may be left half made: drop them) and readMapped returns false.
// Returns true when `read` ran to its end. Exceptions of `read` pass through.
bool readMapped(const std::function<void()>& read);

} // namespace lorvo
