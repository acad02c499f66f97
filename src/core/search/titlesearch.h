#pragma once
// Searching the whole catalogue by title: software titles in Main.scl or
// melodies in Melody.scl, whatever their category. Only the letters a to z
// are folded to upper case for the comparison; every other byte, accented
// letters included, must be equal.
#include "core/catalogue/catalogue.h"
#include "core/text/ordering.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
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
    // The same for a title whose memory may be read 64 bytes from its start
    // when it is at most 64 bytes long, and 7 bytes past its end otherwise
    // (inside a record, for instance).
    bool matchesPadded(const char* title, qsizetype length) const;

    const QByteArray& folded() const { return m_folded; }
    bool fromStart() const { return m_fromStart; }

private:
    QByteArray m_folded;
    bool m_fromStart;
};

// One hit, kept small so that 100 000 of them fill and sort quickly. Its
// title lives in FoundTitles::titleBytes; a melody's CD name and album title
// are its album's, in FoundTitles::albums.
struct FoundTitle {
    enum Kind : char { Software = 'S', Melody = 'M' };

    qint64 size = 0;
    qsizetype titleOffset = 0; // into FoundTitles::titleBytes
    qint32 code = 0;
    qint32 albumCode = 0; // melodies: the software record the melody belongs to
    qint32 album = -1;    // melodies: index into FoundTitles::albums; -1: no album
    quint8 titleLength = 0;
    quint8 cdNameLength = 0; // software titles
    Kind kind = Software;
    char cdName[11]; // software titles

    // The ID the title carries on a designed CD: "S" or "M" and the code.
    QByteArray id() const;
};

struct FoundAlbum {
    QByteArray title;
    QByteArray cdName;
};

struct FoundTitles {
    std::vector<FoundTitle> rows;   // in file order
    std::vector<char> titleBytes;   // the titles of all rows, one after the other
    std::vector<FoundAlbum> albums; // one per album found

    QByteArrayView titleText(const FoundTitle& row) const
    {
        return {titleBytes.data() + row.titleOffset, row.titleLength};
    }
    QByteArrayView cdNameText(const FoundTitle& row) const
    {
        if (row.kind == FoundTitle::Software)
            return {row.cdName, row.cdNameLength};
        return row.album >= 0 ? QByteArrayView(albums[size_t(row.album)].cdName) : QByteArrayView();
    }
    QByteArrayView albumText(const FoundTitle& row) const
    {
        return row.kind == FoundTitle::Melody && row.album >= 0 ? QByteArrayView(albums[size_t(row.album)].title)
                                                                : QByteArrayView();
    }
    // Appends a row with the given title; the caller sets the rest.
    FoundTitle& append(FoundTitle::Kind kind, qint32 code, qint64 size, QByteArrayView title);
    void clear()
    {
        rows.clear();
        titleBytes.clear();
        albums.clear();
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
// throws its FileError; a failure of Main.scl keeps the melodies, none of
// them with an album, and throws its FileError.
int searchMelodies(const Catalogue& catalogue, const TitleQuery& query, FoundTitles& out);

// The reading halves of the two searches over an open device; `name` names
// it in a FileError. A melody appended here has no album yet: attachAlbums
// finds them.
void searchSoftwareRecords(QIODevice& device, const QString& name, const TitleQuery& query, FoundTitles& out);
void searchMelodyRecords(QIODevice& device, const QString& name, const TitleQuery& query, FoundTitles& out);
// Gives the melodies from row `first` on their album's CD name and title, in
// one pass over Main.scl. Throws FileError, and then gives none an album.
void attachAlbums(const Catalogue& catalogue, FoundTitles& found, size_t first);

// The orders of the results list. None: no header clicked yet, titles in the
// user's locale collation.
enum class ResultComparison { None, Title, Size, CDName, Album };

// The results list's columns.
struct ResultColumns {
    enum Column { Title = 0, Size = 1, CDName = 2, Album = 3, Code = 4, ColumnCount = 5 };
};

// What each order sorts by: texts as unsigned bytes, sizes as numbers, None
// the titles in the locale's collation. The header of Title, Size, CD Name
// and Album chooses its own; a click on Code keeps the order in force.
inline constexpr OrderTable<ResultComparison, FoundTitles, 5> kResultOrders = {{
    {ResultComparison::None, -1, KeyOrder::Collation,
     [](const FoundTitles& f, int i) { return f.titleText(f.rows[size_t(i)]); }},
    {ResultComparison::Title, ResultColumns::Title, KeyOrder::Bytes,
     [](const FoundTitles& f, int i) { return f.titleText(f.rows[size_t(i)]); }},
    // The size text denotes the size exactly, so its number is the size itself.
    {ResultComparison::Size, ResultColumns::Size, KeyOrder::Ascending, nullptr,
     [](const FoundTitles& f, int i) { return f.rows[size_t(i)].size; }},
    {ResultComparison::CDName, ResultColumns::CDName, KeyOrder::Bytes,
     [](const FoundTitles& f, int i) { return f.cdNameText(f.rows[size_t(i)]); }},
    {ResultComparison::Album, ResultColumns::Album, KeyOrder::Bytes,
     [](const FoundTitles& f, int i) { return f.albumText(f.rows[size_t(i)]); }},
}};

// The display order of the rows (indexes into found.rows), ascending by cmp,
// in `order`; rows that compare equal keep their file order. None compares
// in the locale's collation (the user's unless told).
void orderResults(ListSorter& sorter, const FoundTitles& found, ResultComparison cmp, std::vector<int>& order,
                  const QLocale& locale = QLocale::system());

} // namespace lorvo
