#pragma once
// Searching the whole catalogue by title: software titles in Main.scl or
// melodies in Melody.scl, whatever their category. Only the letters a to z
// are folded to upper case for the comparison; every other byte, accented
// letters included, must be equal.
#include "core/catalogue/catalogue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

class QIODevice;

namespace lorvo {

// The text with a..z turned into A..Z and every other byte unchanged.
QByteArray foldLetters(QByteArrayView text);

// The test a title has to pass: the folded query occurs in the folded title,
// at its start when fromStart is set. An empty query matches every title.
class TitleQuery {
public:
    TitleQuery(QByteArrayView text, bool fromStart);
    bool matches(QByteArrayView title) const;

private:
    QByteArray m_folded;
    bool m_fromStart;
};

// One hit, compact so that 100 000 of them fill without an allocation each.
// A melody's CD name is its album's; its album title lives in
// FoundTitles::albumTitles.
struct FoundTitle {
    enum Kind : char { Software = 'S', Melody = 'M' };

    qint32 code = 0;
    qint64 size = 0;
    qint32 albumCode = 0; // melodies: the software record the melody belongs to
    qint32 album = -1;    // index into FoundTitles::albumTitles; -1: no album (or a software title)
    Kind kind = Software;
    quint8 titleLength = 0;
    quint8 cdNameLength = 0;
    char title[75];
    char cdName[11];

    QByteArrayView titleText() const { return {title, titleLength}; }
    QByteArrayView cdNameText() const { return {cdName, cdNameLength}; }
    // The ID the title carries on a designed CD: "S" or "M" and the code.
    QByteArray id() const;
};

struct FoundTitles {
    std::vector<FoundTitle> rows;        // in file order
    std::vector<QByteArray> albumTitles; // one per album found

    QByteArrayView albumText(const FoundTitle& row) const
    {
        return row.album >= 0 ? QByteArrayView(albumTitles[size_t(row.album)]) : QByteArrayView();
    }
    void clear()
    {
        rows.clear();
        albumTitles.clear();
    }
};

// Appends every software title of Main.scl that passes the query, in file
// order, and returns how many it appended. On a read failure the titles
// appended so far stay and FileError is thrown.
int searchSoftware(const Catalogue& catalogue, const TitleQuery& query, FoundTitles& out);

// Appends every melody of Melody.scl that passes the query, in file order,
// with the CD name and title of its album: the first software record whose
// Code is the melody's AlbumCode, or nothing. All albums are looked up in one
// pass over Main.scl. Returns how many melodies it appended. A failure while
// Melody.scl is read keeps the melodies read so far (with their albums) and
// throws its FileError; a failure of Main.scl removes the melodies of this
// search again, since their albums are unknown, and throws.
int searchMelodies(const Catalogue& catalogue, const TitleQuery& query, FoundTitles& out);

// The reading halves of the two searches over an open device; `name` names
// it in a FileError. A melody appended here has no album yet: attachAlbums
// finds them.
void searchSoftwareRecords(QIODevice& device, const QString& name, const TitleQuery& query, FoundTitles& out);
void searchMelodyRecords(QIODevice& device, const QString& name, const TitleQuery& query, FoundTitles& out);
// Gives the melodies from row `first` on their album's CD name and title, in
// one pass over Main.scl. Throws FileError.
void attachAlbums(const Catalogue& catalogue, FoundTitles& found, size_t first);

// The orders of the results list. None: no header clicked yet, titles in the
// user's locale collation.
enum class ResultComparison { None, Title, Size, CDName, Album };

// Results columns: Title, Size, CD Name, Album, Code. A click on Code keeps
// the comparison in force.
constexpr ResultComparison resultComparisonForColumn(int column, ResultComparison inForce)
{
    switch (column) {
    case 0:
        return ResultComparison::Title;
    case 1:
        return ResultComparison::Size;
    case 2:
        return ResultComparison::CDName;
    case 3:
        return ResultComparison::Album;
    default:
        return inForce;
    }
}

// The display order of the rows (indexes into found.rows), ascending by cmp.
// Texts compare as unsigned bytes; sizes as numbers. Rows that compare equal
// keep their file order.
std::vector<int> orderResults(const FoundTitles& found, ResultComparison cmp);

} // namespace lorvo
