/*
 * Opens files and reads devices to their end under a byte bound, turning failures into FileError.
 * readWholeFile chains the two steps, and its QFile closes the file on return or throw. A Refuse
 * read gives up before reading when the size is already known to be too large; otherwise the loop
 * itself finds out.
 */
#include "core/catalogue/fileread.h"

#include <QFile>
#include <algorithm>

namespace lorvo {

void openForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError(file.fileName(), file.errorString());
}

WholeFile readWhole(QIODevice& device, const QString& name, qint64 maxBytes, Oversize oversize)
{
    WholeFile out;
    maxBytes = std::max<qint64>(maxBytes, 0);
    // The size is only a hint: a file may grow or shrink while it is read.
    const qint64 known = device.isSequential() ? -1 : device.size() - device.pos();
    if (known > maxBytes && oversize == Oversize::Refuse) {
        out.oversize = true;
        return out;
    }
    out.bytes.reserve(qsizetype(std::clamp<qint64>(known, 0, maxBytes)));
    // One byte beyond the bound tells a file longer than it.
    while (out.bytes.size() <= maxBytes) {
        // With maxBytes 10, an 11-byte file fills the room of 11 and counts as oversize; a 10-byte
        // file leaves room for 1, reads 0 and ends.
        const qint64 room = maxBytes + 1 - out.bytes.size();
        const qsizetype start = out.bytes.size();
        out.bytes.resize(start + qsizetype(std::min<qint64>(room, kChunkBytes)));
        const qint64 got = device.read(out.bytes.data() + start, out.bytes.size() - start);
        if (got < 0)
            throw FileError(name, device.errorString(), FileError::Operation::Read);
        // Drops the unfilled part, so a short read leaves no stray bytes.
        out.bytes.resize(start + qsizetype(got));
        if (got == 0)
            break;
    }
    if (out.bytes.size() > maxBytes) {
        out.oversize = true;
        if (oversize == Oversize::Refuse)
            out.bytes.clear();
        else
            out.bytes.truncate(qsizetype(maxBytes));
    }
    return out;
}

WholeFile readWholeFile(const QString& path, qint64 maxBytes, Oversize oversize)
{
    QFile file(path);
    openForReading(file);
    return readWhole(file, path, maxBytes, oversize);
}

} // namespace lorvo
