#include "core/albums/albums.h"

#include "core/catalogue/recordscan.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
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
    std::memcpy(row.title, title.data(), size_t(title.size()));
}

int sign(qint64 v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

void readAlbumMelodies(const Catalogue& catalogue, qint32 albumCode, std::vector<MelodyRow>& rows)
{
    QFile file(catalogue.filePath(kMelodyFile));
    openForReading(file);
    readAlbumMelodies(file, file.fileName(), albumCode, rows);
}

void readAlbumMelodies(QIODevice& device, const QString& name, qint32 albumCode, std::vector<MelodyRow>& rows)
{
    // A long album is one run among a million melodies: the test of each
    // record stays inline, only the album's own records are decoded.
    scanRecords(device, name, kMelodyRecordSize, [&](const char* record) {
        if (qFromLittleEndian<qint32>(record + mel::AlbumCode) == albumCode)
            appendMelody(record, rows);
        return true;
    });
}

Comparison melodyComparisonForColumn(int column, Comparison inForce)
{
    switch (column) {
    case 0:
        return Comparison::Title;
    case 1:
        return Comparison::Size;
    default:
        return inForce;
    }
}

int compareMelodies(const MelodyRow& a, const MelodyRow& b, Comparison cmp)
{
    switch (cmp) {
    case Comparison::Title:
        return compareBytes(a.titleText(), b.titleText());
    case Comparison::Size:
        // The size text denotes the record's size exactly.
        return sign(a.size - b.size);
    default:
        return collateTitles(a.titleText(), b.titleText());
    }
}

void sortMelodyOrder(const std::vector<MelodyRow>& rows, std::vector<int>& order, Comparison cmp)
{
    auto sortOn = [&](auto less) { std::stable_sort(order.begin(), order.end(), less); };
    switch (cmp) {
    case Comparison::Title:
        sortOn(
            [&](int a, int b) { return compareBytes(rows[size_t(a)].titleText(), rows[size_t(b)].titleText()) < 0; });
        break;
    case Comparison::Size:
        sortOn([&](int a, int b) { return rows[size_t(a)].size < rows[size_t(b)].size; });
        break;
    default: {
        // One sort key per row instead of a collator call per comparison.
        const QCollator collator(QLocale::system());
        std::vector<QCollatorSortKey> keys;
        keys.reserve(rows.size());
        for (const MelodyRow& r : rows)
            keys.push_back(collator.sortKey(fromAnsi(r.titleText())));
        sortOn([&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        break;
    }
    }
}

QByteArray albumCDName(QByteArrayView cdName)
{
    return cdName.first(std::min<qsizetype>(cdName.size(), kAlbumCDNameLength)).toByteArray();
}

CDRow melodyCDRow(const MelodyRow& row, char sep, const QByteArray& albumCDName)
{
    return CDRow{row.titleText().toByteArray(), sizeText(row.size, sep), albumCDName,
                 TitleId::melody(row.code).text()};
}

std::optional<qint32> categoryTypeOf(const Catalogue& catalogue, qint32 code)
{
    const std::optional<TSoftwareRecord> software = catalogue.FindSoftware(code);
    if (!software)
        return std::nullopt;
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
