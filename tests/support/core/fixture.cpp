/*
 * Keeps a catalogue folder in memory as a map from file name to bytes, and puts it on disk only
 * when write() runs. The add methods fill a record, encode it and append the result through
 * appendRawBytes, which like setInfoLines reaches the map through fileBytes. A separate set holds
 * the omitted names, so leaving a file out keeps its bytes in the map.
 */
#include "tests/support/core/fixture.h"

#include <QFile>
#include <QtDebug>

namespace lorvo::test {

CatalogueFixture::CatalogueFixture()
{
    Q_ASSERT(m_dir.isValid());
    // Indexing inserts an empty array, so write() creates these three files even when no record is
    // added.
    m_files[QLatin1String(kMainFile)];
    m_files[QLatin1String(kCategoryFile)];
    m_files[QLatin1String(kMelodyFile)];
    setInfoLines(defaultInfoLines());
}

QString CatalogueFixture::folder() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString CatalogueFixture::path(const QString& fileName) const
{
    return folder() + fileName;
}

CatalogueFixture& CatalogueFixture::addCategory(qint32 id, const QByteArray& name, qint32 type)
{
    TCategoryRecord r;
    r.Id = id;
    r.Name = name;
    r.Type = type;
    return appendRawBytes(QLatin1String(kCategoryFile), encodeCategory(r));
}

CatalogueFixture& CatalogueFixture::addSoftware(qint32 code, const QByteArray& title, qint64 size,
                                                const QByteArray& cdName, qint32 categoryId, quint16 year,
                                                const QByteArray& comments)
{
    TSoftwareRecord r;
    r.Code = code;
    r.Title = title;
    r.Size = size;
    r.CDName = cdName;
    r.CategoryId = categoryId;
    r.Year = year;
    r.Comments = comments;
    return appendRawBytes(QLatin1String(kMainFile), encodeSoftware(r));
}

CatalogueFixture& CatalogueFixture::addMelody(qint32 code, qint32 albumCode, const QByteArray& title, qint64 size)
{
    TMelodyRecord r;
    r.Code = code;
    r.AlbumCode = albumCode;
    r.Title = title;
    r.Size = size;
    return appendRawBytes(QLatin1String(kMelodyFile), encodeMelody(r));
}

CatalogueFixture& CatalogueFixture::setInfoLines(const QList<QByteArray>& lines, bool crlf)
{
    QByteArray& bytes = fileBytes(QLatin1String(kInfoFile));
    // Earlier content is replaced, not extended, so a test's own lines don't follow the default
    // ones set by the constructor.
    bytes.clear();
    for (const QByteArray& line : lines)
        bytes += line + (crlf ? "\r\n" : "\n");
    return *this;
}

QList<QByteArray> CatalogueFixture::defaultInfoLines()
{
    return {"Test Owner", "1 Test Street", "owner@example.com", "www.example.com", "555 0100", "1.0", "650"};
}

CatalogueFixture& CatalogueFixture::appendRawBytes(const QString& fileName, const QByteArray& bytes)
{
    fileBytes(fileName) += bytes;
    return *this;
}

QByteArray& CatalogueFixture::fileBytes(const QString& fileName)
{
    // Asking for a file's bytes cancels an earlier omitFile, so the later of the two calls wins.
    // Changing the bytes through a reference kept from before omitFile doesn't bring the file
    // back.
    m_omitted.remove(fileName);
    return m_files[fileName];
}

CatalogueFixture& CatalogueFixture::omitFile(const QString& fileName)
{
    m_omitted.insert(fileName);
    return *this;
}

bool CatalogueFixture::write()
{
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        const QString target = path(it.key());
        if (m_omitted.contains(it.key())) {
            QFile::remove(target);
            continue;
        }
        QFile file(target);
        // The first failure ends the run; files already written or removed stay that way.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(it.value()) != it.value().size()) {
            qWarning() << "CatalogueFixture: cannot write" << target << file.errorString();
            return false;
        }
    }
    // Names that were omitted but have no entry in the map were not reached by the loop above.
    for (const QString& name : m_omitted) {
        if (!m_files.contains(name))
            QFile::remove(path(name));
    }
    return true;
}

} // namespace lorvo::test
