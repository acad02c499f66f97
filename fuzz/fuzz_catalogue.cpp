// The catalogue readers on arbitrary files: the record files, the lookups one
// key and many keys at a time, the filtered title list and info.txt.
//
// Input layout (every field may be cut short; missing bytes read as 0):
//   0..3   key for the single lookups (int32, little-endian)
//   4      flags: 1 filter from the start, 2 no Melody.scl, 4 no info.txt
//   5..10  lengths of Main.scl, Category.scl and Melody.scl (uint16 each)
//   11     length of the filter text
//   then   the filter text, Main.scl, Category.scl, Melody.scl; the rest is info.txt
//
// Properties: nothing crashes; every reader answers as a plain decode of the
// same bytes would (first record with a key wins, a short tail is ignored);
// the batch lookups equal one lookup per key; a decoded record encodes and
// decodes to itself; info.txt gives at most seven lines, cut to their limit.
#include "core/catalogue/catalogue.h"
#include "fuzz/fuzzsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <optional>

using namespace lorvo;
using lorvo::fuzz::bytesOf;

namespace {

struct Input {
    qint32 key = 0;
    quint8 flags = 0;
    QByteArray filter, main, category, melody, info;
};

class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}
    QByteArray take(qsizetype n)
    {
        n = std::min(n, m_bytes.size() - m_pos);
        const QByteArray out = m_bytes.sliced(m_pos, n).toByteArray();
        m_pos += n;
        return out;
    }
    template <typename T> T number()
    {
        QByteArray raw = take(sizeof(T));
        raw.resize(sizeof(T), '\0');
        return qFromLittleEndian<T>(raw.constData());
    }
    QByteArray rest() { return take(m_bytes.size() - m_pos); }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

Input split(QByteArrayView bytes)
{
    Reader r(bytes);
    Input in;
    in.key = r.number<qint32>();
    in.flags = r.number<quint8>();
    const quint16 mainSize = r.number<quint16>();
    const quint16 categorySize = r.number<quint16>();
    const quint16 melodySize = r.number<quint16>();
    const quint8 filterSize = r.number<quint8>();
    in.filter = r.take(filterSize);
    in.main = r.take(mainSize);
    in.category = r.take(categorySize);
    in.melody = r.take(melodySize);
    in.info = r.rest();
    return in;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

void putFile(const QString& path, const QByteArray& bytes, bool present)
{
    QFile file(path);
    if (!present) {
        FUZZ_CHECK(!file.exists() || file.remove());
        return;
    }
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size() && file.flush());
}

// The whole records of a file's bytes, decoded one by one.
template <typename Record, typename Decode>
std::vector<Record> decodeAll(const QByteArray& bytes, int recordSize, Decode decode)
{
    std::vector<Record> out;
    for (qsizetype at = 0; at + recordSize <= bytes.size(); at += recordSize)
        out.push_back(decode(bytes.constData() + at));
    return out;
}

bool same(const TSoftwareRecord& a, const TSoftwareRecord& b)
{
    return a.Code == b.Code && a.Title == b.Title && a.Size == b.Size && a.CDName == b.CDName &&
           a.CategoryId == b.CategoryId && a.Year == b.Year && a.Comments == b.Comments;
}
bool same(const TMelodyRecord& a, const TMelodyRecord& b)
{
    return a.Code == b.Code && a.AlbumCode == b.AlbumCode && a.Title == b.Title && a.Size == b.Size;
}
bool same(const TCategoryRecord& a, const TCategoryRecord& b)
{
    return a.Id == b.Id && a.Name == b.Name && a.Type == b.Type;
}

qint32 keyOf(const TSoftwareRecord& r)
{
    return r.Code;
}
qint32 keyOf(const TMelodyRecord& r)
{
    return r.Code;
}
qint32 keyOf(const TCategoryRecord& r)
{
    return r.Id;
}

template <typename Record> std::optional<Record> firstWithKey(const std::vector<Record>& records, qint32 key)
{
    for (const Record& r : records) {
        if (keyOf(r) == key)
            return r;
    }
    return std::nullopt;
}

template <typename Record> bool sameAnswer(const std::optional<Record>& a, const std::optional<Record>& b)
{
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

template <typename Record, typename Encode, typename Decode>
void checkRecords(const std::vector<Record>& records, Encode encode, Decode decode)
{
    for (const Record& r : records)
        FUZZ_CHECK(same(decode(encode(r).constData()), r));
}

// The keys a batch asks for: the codes of the file (repeats included), the
// fuzzed key and one key that is likely missing.
template <typename Record> QList<qint32> batchKeys(const std::vector<Record>& records, qint32 key)
{
    QList<qint32> keys;
    for (std::size_t i = 0; i < records.size() && i < 64; ++i)
        keys.append(keyOf(records[i]));
    keys.append(key);
    keys.append(key ^ 0x5a5a);
    return keys;
}

template <typename Record, typename Existing, typename Single>
void checkBatch(const std::vector<Record>& records, qint32 key, Existing existing, Single single)
{
    const QList<qint32> keys = batchKeys(records, key);
    const QSet<qint32> there = existing(keys);
    for (qint32 k : keys)
        FUZZ_CHECK(there.contains(k) == firstWithKey(records, k).has_value());
    for (qint32 k : there)
        FUZZ_CHECK(keys.contains(k));
    FUZZ_CHECK(sameAnswer(single(key), firstWithKey(records, key)));
}

// The Title and CD Name of each key's first record, each key once.
void checkTitlesBatch(const Catalogue& catalogue, const std::vector<TSoftwareRecord>& titles, qint32 key)
{
    const QList<qint32> keys = batchKeys(titles, key);
    QHash<qint32, std::pair<QByteArray, QByteArray>> found;
    catalogue.FindTitlesBatch(keys, [&](qint32 code, QByteArray&& title, QByteArray&& cdName) {
        FUZZ_CHECK(keys.contains(code) && !found.contains(code));
        found.insert(code, {title, cdName});
    });
    for (qint32 k : keys) {
        const std::optional<TSoftwareRecord> expected = firstWithKey(titles, k);
        FUZZ_CHECK(found.contains(k) == expected.has_value());
        if (expected)
            FUZZ_CHECK(found.value(k) == std::make_pair(expected->Title, expected->CDName));
    }
}

void checkFilter(const Catalogue& catalogue, const std::vector<TSoftwareRecord>& titles, qint32 categoryId,
                 const QByteArray& filter, bool fromStart)
{
    // Kept from one fill to the next, as the software list keeps its rows: a
    // fresh one per fill would fault in a large page each time.
    static SoftwareRows rows;
    rows.clear();
    catalogue.filterSoftware(categoryId, filter, fromStart, rows);
    qsizetype n = 0;
    for (const TSoftwareRecord& r : titles) {
        if (r.CategoryId != categoryId)
            continue;
        if (!filter.isEmpty() && !(fromStart ? r.Title.startsWith(filter) : r.Title.contains(filter)))
            continue;
        FUZZ_CHECK(n < rows.size());
        const SoftwareRow row = rows[n++];
        FUZZ_CHECK(row.code == r.Code && row.size == r.Size);
        FUZZ_CHECK(row.title == r.Title && row.cdName == r.CDName);
    }
    FUZZ_CHECK(n == rows.size());
}

void checkInfo(const Catalogue& catalogue, const QByteArray& bytes)
{
    QList<QByteArray> expected;
    qsizetype start = 0;
    while (expected.size() < 7 && start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        expected.append(line.left(kMaxInfoLineBytes));
        start = next;
    }
    FUZZ_CHECK(catalogue.readInfo().lines == expected);
}

template <typename F> void expectFileError(const QString& path, F f)
{
    try {
        f();
    } catch (const FileError& e) {
        FUZZ_CHECK(e.fileName() == path);
        FUZZ_CHECK(!e.message().isEmpty());
        return;
    }
    FUZZ_CHECK(!"no FileError for a missing file");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!folder().isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Input in = split(bytesOf(data, size));
    const bool fromStart = in.flags & 1;
    const bool hasMelodies = !(in.flags & 2);
    const bool hasInfo = !(in.flags & 4);
    const Catalogue catalogue(folder().path());
    putFile(catalogue.filePath(kMainFile), in.main, true);
    putFile(catalogue.filePath(kCategoryFile), in.category, true);
    putFile(catalogue.filePath(kMelodyFile), in.melody, hasMelodies);
    putFile(catalogue.filePath(kInfoFile), in.info, hasInfo);

    const auto titles = decodeAll<TSoftwareRecord>(in.main, kSoftwareRecordSize, decodeSoftware);
    const auto categories = decodeAll<TCategoryRecord>(in.category, kCategoryRecordSize, decodeCategory);
    const auto melodies = decodeAll<TMelodyRecord>(in.melody, kMelodyRecordSize, decodeMelody);

    for (const TSoftwareRecord& r : titles)
        FUZZ_CHECK(r.Title.size() < sw::TitleSlot && r.CDName.size() < sw::CDNameSlot &&
                   r.Comments.size() < sw::CommentsSlot);
    for (const TCategoryRecord& r : categories)
        FUZZ_CHECK(r.Name.size() < cat::NameSlot);
    for (const TMelodyRecord& r : melodies)
        FUZZ_CHECK(r.Title.size() < mel::TitleSlot);
    checkRecords(titles, encodeSoftware, decodeSoftware);
    checkRecords(categories, encodeCategory, decodeCategory);
    checkRecords(melodies, encodeMelody, decodeMelody);

    const std::vector<TCategoryRecord> listed = catalogue.readCategories();
    FUZZ_CHECK(listed.size() == categories.size());
    for (std::size_t i = 0; i < listed.size(); ++i)
        FUZZ_CHECK(same(listed[i], categories[i]));
    FUZZ_CHECK(sameAnswer(catalogue.FindCategory(in.key), firstWithKey(categories, in.key)));

    for (std::size_t i = 0; i < categories.size() && i < 4; ++i)
        checkFilter(catalogue, titles, categories[i].Id, in.filter, fromStart);
    checkFilter(catalogue, titles, in.key, in.filter, fromStart);

    checkBatch(
        titles, in.key, [&](const QList<qint32>& keys) { return catalogue.ExistingSoftware(keys); },
        [&](qint32 k) { return catalogue.FindSoftware(k); });
    checkTitlesBatch(catalogue, titles, in.key);
    if (hasMelodies) {
        checkBatch(
            melodies, in.key, [&](const QList<qint32>& keys) { return catalogue.ExistingMelodies(keys); },
            [&](qint32 k) { return catalogue.FindMelody(k); });
    } else {
        const QString path = catalogue.filePath(kMelodyFile);
        expectFileError(path, [&] { catalogue.FindMelody(in.key); });
        expectFileError(path, [&] { catalogue.ExistingMelodies({in.key}); });
        FUZZ_CHECK(catalogue.ExistingMelodies({}).isEmpty()); // nothing asked, nothing opened
    }

    if (hasInfo)
        checkInfo(catalogue, in.info);
    else
        expectFileError(catalogue.filePath(kInfoFile), [&] { catalogue.readInfo(); });
    return 0;
}
