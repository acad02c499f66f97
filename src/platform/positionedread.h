#pragma once
// Reading an open file at a given offset without moving its position, so that
// several threads can read one open file at once.
#include <QtGlobal>

class QFile;

namespace lorvo {

// Reads up to `bytes` bytes at `offset` of a file opened for reading (by
// QFile::open, which gives it a system handle). Returns the bytes read (0 at
// the end of the file) or -1 with `error` set to the system's description.
// Safe to call from several threads on the same file.
qint64 readAt(QFile& file, qint64 offset, char* into, qint64 bytes, QString& error);

} // namespace lorvo
