#pragma once
// Writing catalogue files: whole files at once, or record files in large chunks.
// Every failure throws FileError with the file's name and the system's text.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace lorvo::maker {

// Builds a file in a buffer and hands it to the file system in large writes.
// The bytes go to "<path>.part", which replaces the target only when commit()
// succeeds, so an interrupted run never leaves a half-written catalogue file.
// (QSaveFile would also sync to disk, which costs seconds on large catalogues
// and buys nothing for files that can be made again.)
class ChunkedFile {
public:
    explicit ChunkedFile(const QString& path, qsizetype chunkSize = 4 * 1024 * 1024);
    // Room for `bytes` more bytes at the end of the buffer, zero-filled; flushes
    // first when the buffer is full. The pointer is valid until the next call.
    char* extend(qsizetype bytes);
    void append(QByteArrayView bytes);
    void commit();
    ~ChunkedFile();

private:
    void flush();

    QString m_path;
    QFile m_file;
    bool m_committed = false;
    QByteArray m_buffer;
    qsizetype m_chunkSize;
};

void writeWholeFile(const QString& path, QByteArrayView bytes);

// Lines joined with CRLF, the line end of the catalogue's home platform.
QByteArray textLines(const QList<QByteArray>& lines);

// folder + "/" + name
QString joinPath(const QString& folder, const QString& name);

// Creates the folder (and its parents) when needed.
void makeFolder(const QString& folder);

} // namespace lorvo::maker
