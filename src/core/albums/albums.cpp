/*
 * Collects an album's melodies from Melody.scl into compact rows, sorts them through a list of
 * indexes, and turns a row into the text fields of a designed CD. Both readers pass each record
 * through takeIfOfAlbum, so they select and decode alike and differ only in how they scan. The
 * remaining functions look up a title's category type and choose what the View command does.
 */
#include "core/albums/albums.h"

#include "core/catalogue/recordscan.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace lorvo {

namespace {

void appendMelody(const char* record, std::vector<MelodyRow>& rows)
{
    const QByteArrayView title = slotText(record + mel::Title, mel::TitleSlot);
    MelodyRow& row = rows.emplace_back();
    row.code = qFromLittleEndian<qint32>(record + mel::Code);
    row.size = qFromLittleEndian<qint64>(record + mel::Size);
    row.titleLength = quint8(title.size());
    // The title is stored without a terminator, so it must be read through titleText(). The copy
    // relies on slotText giving at most TitleSlot - 1 bytes, the size of row.title.
    std::memcpy(row.title, title.data(), size_t(title.size()));
}

// Keeps the record when it is a melody of the album.
inline void takeIfOfAlbum(const char* record, qint32 albumCode, std::vector<MelodyRow>& rows)
{
    if (qFromLittleEndian<qint32>(record + mel::AlbumCode) == albumCode)
        appendMelody(record, rows);
}

} // namespace

void readAlbumMelodies(const Catalogue& catalogue, qint32 albumCode, std::vector<MelodyRow>& rows)
{
    // Each range keeps its own rows; they join in file order.
    scanFileInRanges<std::vector<MelodyRow>>(
        catalogue.filePath(kMelodyFile), kMelodyRecordSize,
        [albumCode](std::vector<MelodyRow>& range, const char* record) {
            takeIfOfAlbum(record, albumCode, range);
            // Returning true keeps the scan going to the end, as a match does not mean that the
            // album has no later records.
            return true;
        },
        [&](const std::vector<MelodyRow>& range) { rows.insert(rows.end(), range.begin(), range.end()); });
}

void readAlbumMelodies(QIODevice& device, const QString& name, qint32 albumCode, std::vector<MelodyRow>& rows)
{
    // A long album is one run among a million melodies: the test of each
    // record stays inline, only the album's own records are decoded.
    scanRecords(device, name, kMelodyRecordSize, [&](const char* record) {
        takeIfOfAlbum(record, albumCode, rows);
        return true;
    });
}

void sortMelodyOrder(const std::vector<MelodyRow>& rows, std::vector<int>& order, Comparison cmp)
{
    // Only the indexes move: sizes 30, 10, 20 sorted by Size turn the order 0, 1, 2 into 1, 2, 0.
    ListSorter().sort(std::span<int>(order), rows, orderEntry(kMelodyOrders, cmp));
}

QByteArray albumCDName(QByteArrayView cdName)
{
    // first() must not be asked for more than the view holds, hence the minimum: 12 characters
    // give 8, and 3 stay 3.
    return cdName.first(std::min<qsizetype>(cdName.size(), kAlbumCDNameLength)).toByteArray();
}

CDRow melodyCDRow(const MelodyRow& row, char sep, const QByteArray& albumCDName)
{
    // albumCDName is the parameter here, which hides the function of that name: the text goes in
    // uncut, so the caller shortens it beforehand.
    return CDRow{row.titleText().toByteArray(), sizeText(row.size, sep), albumCDName, TitleId::melody(row.code).text()};
}

std::optional<qint32> categoryTypeOf(const Catalogue& catalogue, qint32 code)
{
    const std::optional<TSoftwareRecord> software = catalogue.FindSoftware(code);
    if (!software)
        return std::nullopt;
    // The second file is searched only when the first search found the title, since its CategoryId
    // is the key.
    const std::optional<TCategoryRecord> category = catalogue.FindCategory(software->CategoryId);
    if (!category)
        return std::nullopt;
    return category->Type;
}

ViewAction decideView(bool albumInSoftwareList, bool albumOnDesignedCD)
{
    if (albumInSoftwareList)
        return albumOnDesignedCD ? ViewAction::ChooseFromMenu : ViewAction::OpenForSoftwareList;
    return albumOnDesignedCD ? ViewAction::OpenForDesignedCD : ViewAction::Nothing;
}

} // namespace lorvo
