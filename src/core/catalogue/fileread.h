#pragma once
// Opening files for reading and reading a file whole, for every reader of the
// program: failures come out as FileError, bounded reads never hold more than
// they were allowed.
#include "core/catalogue/fileerror.h"

#include <QByteArray>
#include <QString>

class QFile;
class QIODevice;

namespace lorvo {

// Record files are read in chunks of the whole records that fit in this many
// bytes: large enough that system calls are a small part of a pass, small
// enough to stay in the processor's cache while the records are looked at.
inline constexpr qsizetype kReadChunkBytes = 256 * 1024;
// The chunk of a text read (line by line, or whole).
inline constexpr qsizetype kChunkBytes = 64 * 1024;

// Opens the file (its name already set) for reading, unbuffered: the chunks go
// straight from the system into the reader's buffer. Throws FileError.
void openForReading(QFile& file);

// What a bounded read does with a file longer than its bound.
enum class Oversize {
    Cut,    // keeps the first maxBytes bytes
    Refuse, // reads nothing when the size is known to be over the bound
};

struct WholeFile {
    QByteArray bytes;
    bool oversize = false; // the file was longer than the bound
};

// Reads an open device from where it stands to its end, at most maxBytes
// (then `oversize`, and the device may stand past what was kept); `name`
// names it in a FileError (Read) when a read fails.
WholeFile readWhole(QIODevice& device, const QString& name, qint64 maxBytes, Oversize oversize);
// Opens the file, reads it whole as readWhole does and closes it. Throws FileError.
WholeFile readWholeFile(const QString& path, qint64 maxBytes, Oversize oversize);

} // namespace lorvo
