#include "core/search/titlesearch.h"

#include "core/catalogue/records.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"

#include <QCollator>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace lorvo {

namespace {

inline char foldByte(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c;
}

// Copies the title into `buffer` (at least 255 bytes) folded; returns its length.
inline qsizetype foldInto(QByteArrayView title, char* buffer)
{
    const char* p = title.data();
    const qsizetype n = title.size();
    for (qsizetype i = 0; i < n; ++i)
        buffer[i] = foldByte(p[i]);
    return n;
}

bool containsBytes(const char* haystack, qsizetype size, QByteArrayView needle)
{
    if (needle.size() > size)
        return false;
    const char first = needle[0];
    const char* p = haystack;
    const char* const last = haystack + (size - needle.size());
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, first, size_t(last - p + 1)));
        if (!p)
            return false;
        if (std::memcmp(p + 1, needle.data() + 1, size_t(needle.size() - 1)) == 0)
            return true;
        ++p;
    }
    return false;
}

void openForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError(file.fileName(), file.errorString());
}

FoundTitle& appendRow(FoundTitles& out, FoundTitle::Kind kind, qint32 code, qint64 size, QByteArrayView title)
{
    FoundTitle& row = out.rows.emplace_back();
    row.kind = kind;
    row.code = code;
    row.size = size;
    row.titleLength = quint8(title.size());
    std::memcpy(row.title, title.data(), size_t(title.size()));
    return row;
}

void setCDName(FoundTitle& row, QByteArrayView cdName)
{
    const qsizetype n = std::min<qsizetype>(cdName.size(), qsizetype(sizeof row.cdName));
    row.cdNameLength = quint8(n);
    std::memcpy(row.cdName, cdName.data(), size_t(n));
}

} // namespace

QByteArray foldLetters(QByteArrayView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = foldByte(text[i]);
    return out;
}

TitleQuery::TitleQuery(QByteArrayView text, bool fromStart) : m_folded(foldLetters(text)), m_fromStart(fromStart) {}

bool TitleQuery::matches(QByteArrayView title) const
{
    if (m_folded.isEmpty())
        return true;
    if (m_folded.size() > title.size())
        return false;
    char folded[256]; // a slot never holds more than 255 bytes
    const qsizetype n = foldInto(title.first(std::min<qsizetype>(title.size(), 255)), folded);
    // The first occurrence starts the title exactly when the title starts with the query.
    if (m_fromStart)
        return std::memcmp(folded, m_folded.constData(), size_t(m_folded.size())) == 0;
    return containsBytes(folded, n, m_folded);
}

QByteArray FoundTitle::id() const
{
    return char(kind) + QByteArray::number(code);
}

void searchSoftwareRecords(QIODevice& device, const QString& name, const TitleQuery& query, FoundTitles& out)
{
    forEachRecord(device, name, kSoftwareRecordSize, [&](const char* record) {
        const QByteArrayView title = slotText(record + sw::Title, sw::TitleSlot);
        if (!query.matches(title))
            return true;
        FoundTitle& row =
            appendRow(out, FoundTitle::Software, readI32(record + sw::Code), readI64(record + sw::Size), title);
        setCDName(row, slotText(record + sw::CDName, sw::CDNameSlot));
        return true;
    });
}

void searchMelodyRecords(QIODevice& device, const QString& name, const TitleQuery& query, FoundTitles& out)
{
    forEachRecord(device, name, kMelodyRecordSize, [&](const char* record) {
        const QByteArrayView title = slotText(record + mel::Title, mel::TitleSlot);
        if (!query.matches(title))
            return true;
        FoundTitle& row =
            appendRow(out, FoundTitle::Melody, readI32(record + mel::Code), readI64(record + mel::Size), title);
        row.albumCode = readI32(record + mel::AlbumCode);
        return true;
    });
}

void attachAlbums(const Catalogue& catalogue, FoundTitles& found, size_t first)
{
    if (first >= found.rows.size())
        return;
    // Each album once, in the order the melodies name them; the melodies of
    // one album usually follow each other.
    QList<qint32> codes;
    QHash<qint32, qint32> slotOfCode; // album code -> position in codes
    qint32 previous = 0;
    bool havePrevious = false;
    for (size_t i = first; i < found.rows.size(); ++i) {
        const qint32 code = found.rows[i].albumCode;
        if (havePrevious && code == previous)
            continue;
        previous = code;
        havePrevious = true;
        if (!slotOfCode.contains(code)) {
            slotOfCode.insert(code, qint32(codes.size()));
            codes.append(code);
        }
    }
    const QHash<qint32, TSoftwareRecord> albums = catalogue.FindSoftwareBatch(codes);

    // album index per position in codes; -1 for a code no record has
    std::vector<qint32> albumIndex(size_t(codes.size()), -1);
    std::vector<const TSoftwareRecord*> record(size_t(codes.size()), nullptr);
    for (qsizetype k = 0; k < codes.size(); ++k) {
        const auto it = albums.constFind(codes[k]);
        if (it == albums.constEnd())
            continue;
        albumIndex[size_t(k)] = qint32(found.albumTitles.size());
        record[size_t(k)] = &it.value();
        found.albumTitles.push_back(it->Title);
    }
    qint32 slot = -1;
    havePrevious = false;
    for (size_t i = first; i < found.rows.size(); ++i) {
        FoundTitle& row = found.rows[i];
        if (!havePrevious || row.albumCode != previous) {
            slot = slotOfCode.value(row.albumCode);
            previous = row.albumCode;
            havePrevious = true;
        }
        row.album = albumIndex[size_t(slot)];
        if (const TSoftwareRecord* r = record[size_t(slot)])
            setCDName(row, r->CDName);
        else
            row.cdNameLength = 0;
    }
}

int searchSoftware(const Catalogue& catalogue, const TitleQuery& query, FoundTitles& out)
{
    const size_t before = out.rows.size();
    const QString path = catalogue.filePath(kMainFile);
    QFile file(path);
    openForReading(file);
    searchSoftwareRecords(file, path, query, out);
    return int(out.rows.size() - before);
}

int searchMelodies(const Catalogue& catalogue, const TitleQuery& query, FoundTitles& out)
{
    const size_t before = out.rows.size();
    const size_t albumsBefore = out.albumTitles.size();
    const QString path = catalogue.filePath(kMelodyFile);
    std::exception_ptr melodyFailure;
    {
        QFile file(path);
        try {
            openForReading(file);
            searchMelodyRecords(file, path, query, out);
        } catch (const FileError&) {
            melodyFailure = std::current_exception();
        }
    } // Melody.scl is closed before Main.scl is opened
    try {
        attachAlbums(catalogue, out, before);
    } catch (const FileError&) {
        out.rows.resize(before);
        out.albumTitles.resize(albumsBefore);
        throw;
    }
    if (melodyFailure)
        std::rethrow_exception(melodyFailure);
    return int(out.rows.size() - before);
}

std::vector<int> orderResults(const FoundTitles& found, ResultComparison cmp)
{
    const auto& rows = found.rows;
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    auto sortOn = [&](auto less) { std::stable_sort(order.begin(), order.end(), less); };
    auto row = [&](int i) -> const FoundTitle& { return rows[size_t(i)]; };
    switch (cmp) {
    case ResultComparison::Title:
        sortOn([&](int a, int b) { return compareBytes(row(a).titleText(), row(b).titleText()) < 0; });
        break;
    case ResultComparison::Size:
        // The size text denotes the size exactly, so its number is the size itself.
        sortOn([&](int a, int b) { return row(a).size < row(b).size; });
        break;
    case ResultComparison::CDName:
        sortOn([&](int a, int b) { return compareBytes(row(a).cdNameText(), row(b).cdNameText()) < 0; });
        break;
    case ResultComparison::Album:
        sortOn([&](int a, int b) { return compareBytes(found.albumText(row(a)), found.albumText(row(b))) < 0; });
        break;
    case ResultComparison::None: {
        // One sort key per row instead of a collator call per comparison.
        const QCollator collator(QLocale::system());
        std::vector<QCollatorSortKey> keys;
        keys.reserve(rows.size());
        for (const FoundTitle& r : rows)
            keys.push_back(collator.sortKey(fromAnsi(r.titleText())));
        sortOn([&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        break;
    }
    }
    return order;
}

} // namespace lorvo
