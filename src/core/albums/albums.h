#pragma once
// Albums and their melodies: the melody list of one album as Melody.scl holds
// it, the orders of that list, the rows its melodies become on a designed CD,
// and how the View command tells which album to show.
#include "core/catalogue/catalogue.h"
#include "core/cds/designedcd.h"
#include "core/text/ordering.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

class QIODevice;

namespace lorvo {

// A category of this Type holds albums, whose melodies are in Melody.scl.
inline constexpr qint32 kAlbumCategoryType = 2;
// Melodies added from an album carry this many characters of its CD name.
inline constexpr int kAlbumCDNameLength = 8;

// One row of an album's melody list, compact so that a long album fills
// without an allocation per row.
struct MelodyRow {
    qint32 code = 0;
    qint64 size = 0;
    quint8 titleLength = 0;
    char title[mel::TitleSlot - 1];
    QByteArrayView titleText() const { return {title, titleLength}; }
};

// Appends to `rows`, in file order, every melody of Melody.scl whose AlbumCode
// is albumCode, in one pass over the file. On a read failure the rows appended
// so far stay and FileError is thrown.
void readAlbumMelodies(const Catalogue& catalogue, qint32 albumCode, std::vector<MelodyRow>& rows);
// The same over the records of an open device; `name` names it in a FileError.
void readAlbumMelodies(QIODevice& device, const QString& name, qint32 albumCode, std::vector<MelodyRow>& rows);

// The melody list's columns: Title, Size, and the hidden code ("Cod").
struct MelodyColumns {
    enum Column { Title = 0, Size = 1, Cod = 2, ColumnCount = 3 };
};

// The orders of the melody list: Title in byte order, Size by the number the
// size text denotes (the size itself), each chosen by its header; None, before
// any choice, by title in the user's locale collation. A click on Cod keeps
// the order in force.
inline constexpr OrderTable<Comparison, std::vector<MelodyRow>, 3> kMelodyOrders = {{
    {Comparison::None, -1, KeyOrder::Collation,
     [](const std::vector<MelodyRow>& rows, int i) { return rows[size_t(i)].titleText(); }},
    {Comparison::Title, MelodyColumns::Title, KeyOrder::Bytes,
     [](const std::vector<MelodyRow>& rows, int i) { return rows[size_t(i)].titleText(); }},
    {Comparison::Size, MelodyColumns::Size, KeyOrder::Ascending, nullptr,
     [](const std::vector<MelodyRow>& rows, int i) { return rows[size_t(i)].size; }},
}};

// Puts `order` (every index into rows, once) in ascending order by cmp; rows that
// compare equal keep their relative order.
void sortMelodyOrder(const std::vector<MelodyRow>& rows, std::vector<int>& order, Comparison cmp);

// The CD name that melodies take from their album: its first 8 characters.
QByteArray albumCDName(QByteArrayView cdName);

// The designed-CD row of a melody: its title and size text, the album CD
// name, and the ID "M" followed by its code.
CDRow melodyCDRow(const MelodyRow& row, char sep, const QByteArray& albumCDName);

// The Type of the category of software title `code`: FindSoftware, then
// FindCategory on its CategoryId. Nothing when either finds no record.
// Throws FileError.
std::optional<qint32> categoryTypeOf(const Catalogue& catalogue, qint32 code);

// What the View command does, from whether an album is selected in the
// software list and whether one is selected on the current designed CD.
enum class ViewAction { Nothing, OpenForSoftwareList, OpenForDesignedCD, ChooseFromMenu };
ViewAction decideView(bool albumInSoftwareList, bool albumOnDesignedCD);

} // namespace lorvo
