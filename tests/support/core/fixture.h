#pragma once
// A catalogue folder for tests, written byte for byte in a temporary folder.
//
//     lorvo::test::CatalogueFixture fx;
//     fx.addCategory(1, "Games")
//       .addSoftware(7, "DOOM", 7000000, "CD01", 1, 1993, "Shooter")
//       .addMelody(45, 7, "Song", 35000);
//     QVERIFY(fx.write());
//     lorvo::Catalogue catalogue(fx.folder());
//
// Records are appended to their file in call order. write() writes every file
// known to the fixture: Main.scl, Category.scl and Melody.scl (empty when
// nothing was added), info.txt (defaultInfoLines() unless setInfoLines was
// called) and any file given to appendRawBytes. A file passed to omitFile is
// not written, and removed if an earlier write() made it. write() may be
// called again after more changes; it rewrites every file from scratch.
#include "core/catalogue/catalogue.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

namespace lorvo::test {

class CatalogueFixture {
public:
    CatalogueFixture();
    CatalogueFixture(const CatalogueFixture&) = delete;
    CatalogueFixture& operator=(const CatalogueFixture&) = delete;

    // The catalogue folder, ending with '/'.
    QString folder() const;
    // folder() + fileName.
    QString path(const QString& fileName) const;

    // One record of Category.scl, Main.scl or Melody.scl (texts longer than
    // their slot are cut, filler bytes are 0).
    CatalogueFixture& addCategory(qint32 id, const QByteArray& name, qint32 type = 0);
    CatalogueFixture& addSoftware(qint32 code, const QByteArray& title, qint64 size, const QByteArray& cdName,
                                  qint32 categoryId, quint16 year = 0, const QByteArray& comments = {});
    CatalogueFixture& addMelody(qint32 code, qint32 albumCode, const QByteArray& title, qint64 size);

    // The lines of info.txt, each ended by CR LF (crlf) or LF.
    CatalogueFixture& setInfoLines(const QList<QByteArray>& lines, bool crlf = true);
    // Seven lines; the seventh, the default capacity, is "650".
    static QList<QByteArray> defaultInfoLines();

    // Appends bytes to a file as they are: a damaged record, a short tail, a
    // picture or any other file of the folder.
    CatalogueFixture& appendRawBytes(const QString& fileName, const QByteArray& bytes);
    // The bytes that write() will put in a file, for patching a record in
    // place (e.g. fileBytes("Main.scl")[4] = char(90) sets the first title's
    // length byte).
    QByteArray& fileBytes(const QString& fileName);
    // Leaves a file out of the folder (for missing-file cases).
    CatalogueFixture& omitFile(const QString& fileName);

    // Writes the folder; false (with a warning naming the file) on failure.
    [[nodiscard]] bool write();

private:
    QTemporaryDir m_dir;
    QMap<QString, QByteArray> m_files;
    QSet<QString> m_omitted;
};

} // namespace lorvo::test
