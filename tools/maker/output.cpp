/*
 * Writes files through a temporary neighbour that takes the target's name at the end. ChunkedFile
 * collects bytes in a buffer, flushes it when the next piece would overfill it, and renames in
 * commit(); if commit() was not reached or threw, the destructor deletes the temporary file.
 */
#include "tools/maker/output.h"

#include "core/catalogue/fileerror.h"

#include <QDir>
#include <QFileInfo>

namespace lorvo::maker {

ChunkedFile::ChunkedFile(const QString& path, qsizetype chunkSize)
    : m_path(path), m_file(path + QStringLiteral(".part")), m_chunkSize(chunkSize)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(m_file.fileName(), m_file.errorString());
    m_buffer.reserve(chunkSize);
}

ChunkedFile::~ChunkedFile()
{
    if (!m_committed) {
        m_file.close();
        m_file.remove();
    }
}

char* ChunkedFile::extend(qsizetype bytes)
{
    // A piece larger than the chunk size is not split: it goes into an emptied buffer, which grows
    // to hold it.
    if (m_buffer.size() + bytes > m_chunkSize && !m_buffer.isEmpty())
        flush();
    const qsizetype at = m_buffer.size();
    m_buffer.resize(at + bytes, '\0');
    return m_buffer.data() + at;
}

void ChunkedFile::append(QByteArrayView bytes)
{
    char* at = extend(bytes.size());
    std::copy(bytes.begin(), bytes.end(), at);
}

void ChunkedFile::flush()
{
    if (m_file.write(m_buffer) != m_buffer.size())
        throw FileError(m_file.fileName(), m_file.errorString());
    m_buffer.resize(0);
}

void ChunkedFile::commit()
{
    flush();
    m_file.close();
    // Checked before the old target is touched, so an error up to here leaves that file in place.
    if (m_file.error() != QFileDevice::NoError)
        throw FileError(m_file.fileName(), m_file.errorString());
    // QFile::rename does not overwrite, so the old file has to go first.
    if (QFile::exists(m_path) && !QFile::remove(m_path))
        throw FileError(m_path, QStringLiteral("The old file cannot be replaced."));
    if (!m_file.rename(m_path))
        throw FileError(m_path, m_file.errorString());
    m_committed = true;
}

void writeWholeFile(const QString& path, QByteArrayView bytes)
{
    ChunkedFile file(path, bytes.size());
    file.append(bytes);
    file.commit();
}

QByteArray textLines(const QList<QByteArray>& lines)
{
    QByteArray text;
    // The last line gets its CRLF too; an empty list gives no bytes.
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

QString joinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

void makeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw FileError(folder, QStringLiteral("The folder cannot be created."));
}

} // namespace lorvo::maker
