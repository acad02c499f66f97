#include "core/search/titlesearch.h"

#include "core/catalogue/records.h"
#include "core/catalogue/recordscan.h"
#include "core/cds/titleid.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "core/text/titlematcher.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace lorvo {

namespace {

using Matcher = TitleMatcher<LetterCase::Folded>;

void setCDName(FoundTitle& row, QByteArrayView cdName)
{
    const qsizetype n = std::min<qsizetype>(cdName.size(), qsizetype(sizeof row.cdName));
    row.cdNameLength = quint8(n);
    if (n > 0)
        std::memcpy(row.cdName, cdName.data(), size_t(n));
}

} // namespace

QByteArray foldLetters(QByteArrayView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(titlematch::foldByte(uchar(text[i])));
    return out;
}

TitleQuery::TitleQuery(QByteArrayView text, bool fromStart) : m_folded(foldLetters(text)), m_fromStart(fromStart) {}

bool TitleQuery::matches(QByteArrayView title) const
{
    // A copy with room for the word-wise reads; a slot holds at most 255 bytes.
    std::array<char, 264> padded{};
    const qsizetype n = std::min<qsizetype>(title.size(), 255);
    if (n > 0)
        std::memcpy(padded.data(), title.data(), size_t(n));
    return matchesPadded(padded.data(), n);
}

bool TitleQuery::matchesPadded(const char* title, qsizetype length) const
{
    return Matcher(m_folded, m_fromStart)(title, length);
}

QByteArray FoundTitle::id() const
{
    return (kind == Software ? TitleId::software(code) : TitleId::melody(code)).text();
}

FoundTitle& FoundTitles::append(FoundTitle::Kind kind, qint32 code, qint64 size, QByteArrayView title)
{
    FoundTitle& row = rows.emplace_back();
    row.kind = kind;
    row.code = code;
    row.size = size;
    row.titleOffset = qsizetype(titleBytes.size());
    row.titleLength = quint8(title.size());
    if (!title.isEmpty())
        titleBytes.insert(titleBytes.end(), title.data(), title.data() + title.size());
    return row;
}

namespace {

static_assert(sw::Title + 1 + 64 <= kSoftwareRecordSize &&
                  sw::Title + 1 + (sw::TitleSlot - 1) + 7 <= kSoftwareRecordSize,
              "the matcher's reads of a title stay inside the record");
static_assert(mel::Title + 1 + 64 <= kMelodyRecordSize &&
                  mel::Title + 1 + (mel::TitleSlot - 1) + 7 <= kMelodyRecordSize,
              "the matcher's reads of a title stay inside the record");

// The test and the row of each kind of record, for the sequential and the
// parallel passes alike.
inline void takeSoftware(const Matcher& matches, const char* record, FoundTitles& out)
{
    const QByteArrayView title = slotText(record + sw::Title, sw::TitleSlot);
    if (!matches(title.data(), title.size()))
        return;
    FoundTitle& row = out.append(FoundTitle::Software, readI32(record + sw::Code), readI64(record + sw::Size), title);
    setCDName(row, slotText(record + sw::CDName, sw::CDNameSlot));
}

inline void takeMelody(const Matcher& matches, const char* record, FoundTitles& out)
{
    const QByteArrayView title = slotText(record + mel::Title, mel::TitleSlot);
    if (!matches(title.data(), title.size()))
        return;
    FoundTitle& row = out.append(FoundTitle::Melody, readI32(record + mel::Code), readI64(record + mel::Size), title);
    row.albumCode = readI32(record + mel::AlbumCode);
}

// Appends one range's rows (no albums yet) to the rows found before it.
void appendRange(FoundTitles& out, FoundTitles& range)
{
    const qsizetype shift = qsizetype(out.titleBytes.size());
    out.titleBytes.insert(out.titleBytes.end(), range.titleBytes.begin(), range.titleBytes.end());
    const size_t first = out.rows.size();
    out.rows.insert(out.rows.end(), range.rows.begin(), range.rows.end());
    for (size_t i = first; i < out.rows.size(); ++i)
        out.rows[i].titleOffset += shift;
    range.clear();
}

// Every record of the file that passes the query, in file order, on the scan
// threads: each range collects its own rows, appended to `out` in file order.
template <typename Take>
void searchFile(const QString& path, int recordSize, const TitleQuery& query, FoundTitles& out, Take take)
{
    const Matcher matches(query.folded(), query.fromStart());
    scanFileInRanges<FoundTitles>(
        path, recordSize,
        [&](FoundTitles& range, const char* record) {
            take(matches, record, range);
            return true;
        },
        [&](FoundTitles& range) { appendRange(out, range); });
}

} // namespace

void searchSoftwareRecords(QIODevice& device, const QString& name, const TitleQuery& query, FoundTitles& out)
{
    const Matcher matches(query.folded(), query.fromStart());
    scanRecords(device, name, kSoftwareRecordSize, [&](const char* record) {
        takeSoftware(matches, record, out);
        return true;
    });
}

void searchMelodyRecords(QIODevice& device, const QString& name, const TitleQuery& query, FoundTitles& out)
{
    const Matcher matches(query.folded(), query.fromStart());
    scanRecords(device, name, kMelodyRecordSize, [&](const char* record) {
        takeMelody(matches, record, out);
        return true;
    });
}

void attachAlbums(const Catalogue& catalogue, FoundTitles& found, size_t first)
{
    if (first >= found.rows.size())
        return;
    // Each album code once, in the order the melodies name them; the melodies
    // of one album usually follow each other. Meanwhile each row's code has
    // its position noted; the rows themselves change only once every album
    // has been looked up, so a failure leaves them without albums.
    QList<qint32> codes;
    QHash<qint32, qint32> positionOfCode;
    std::vector<qint32> positions;
    positions.reserve(found.rows.size() - first);
    qint32 previousCode = 0, position = -1;
    for (size_t i = first; i < found.rows.size(); ++i) {
        const FoundTitle& row = found.rows[i];
        if (position < 0 || row.albumCode != previousCode) {
            previousCode = row.albumCode;
            const auto it = positionOfCode.constFind(previousCode);
            if (it != positionOfCode.constEnd()) {
                position = *it;
            } else {
                position = qint32(codes.size());
                positionOfCode.insert(previousCode, position);
                codes.append(previousCode);
            }
        }
        positions.push_back(position);
    }
    // Album index per position of a code; -1 for a code no record has.
    std::vector<qint32> albumOf(size_t(codes.size()), -1);
    std::vector<FoundAlbum> albums;
    catalogue.FindTitlesBatch(codes, [&](qint32 code, QByteArray&& title, QByteArray&& cdName) {
        albumOf[size_t(positionOfCode.value(code))] = qint32(found.albums.size() + albums.size());
        albums.push_back({std::move(title), std::move(cdName)});
    });
    found.albums.insert(found.albums.end(), std::make_move_iterator(albums.begin()),
                        std::make_move_iterator(albums.end()));
    for (size_t i = first; i < found.rows.size(); ++i)
        found.rows[i].album = albumOf[size_t(positions[i - first])];
}

int searchSoftware(const Catalogue& catalogue, const TitleQuery& query, FoundTitles& out)
{
    const size_t before = out.rows.size();
    searchFile(catalogue.filePath(kMainFile), kSoftwareRecordSize, query, out,
               [](const Matcher& m, const char* r, FoundTitles& o) { takeSoftware(m, r, o); });
    return int(out.rows.size() - before);
}

int searchMelodies(const Catalogue& catalogue, const TitleQuery& query, FoundTitles& out)
{
    const size_t before = out.rows.size();
    const QString path = catalogue.filePath(kMelodyFile);
    std::exception_ptr melodyFailure;
    try {
        searchFile(path, kMelodyRecordSize, query, out,
                   [](const Matcher& m, const char* r, FoundTitles& o) { takeMelody(m, r, o); });
        // Melody.scl is closed before Main.scl is opened
    } catch (const FileError&) {
        melodyFailure = std::current_exception();
    }
    // A failure of Main.scl leaves the melodies listed, without their albums.
    attachAlbums(catalogue, out, before);
    if (melodyFailure)
        std::rethrow_exception(melodyFailure);
    return int(out.rows.size() - before);
}

void orderResults(ListSorter& sorter, const FoundTitles& found, ResultComparison cmp, std::vector<int>& order,
                  const QLocale& locale)
{
    order.resize(found.rows.size());
    std::iota(order.begin(), order.end(), 0);
    sorter.sort(std::span<int>(order), found, orderEntry(kResultOrders, cmp), locale);
}

} // namespace lorvo
