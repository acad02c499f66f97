// Passes split over several threads give exactly what one pass in file order
// gives: the same rows in the same order, the first record winning a lookup,
// and a file cut during the pass reported as a read failure.
#include "core/catalogue/catalogue.h"
#include "core/catalogue/recordscan.h"
#include "core/text/scanthreads.h"
#include "tests/support/core/fixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

using namespace lorvo;
using lorvo::test::CatalogueFixture;

namespace {

// Records enough for several ranges (a pass is split only above a few MB).
constexpr int kRecords = 14011;

struct Listed {
    qint32 code;
    qint64 size;
    QByteArray title, cdName;
    bool operator==(const Listed&) const = default;
};

QList<Listed> listedOf(const SoftwareRows& rows)
{
    QList<Listed> out;
    for (qsizetype i = 0; i < rows.size(); ++i)
        out.append({rows.code(i), rows.sizeOf(i), rows.title(i).toByteArray(), rows.cdName(i).toByteArray()});
    return out;
}

QByteArray randomTitle(QRandomGenerator& random)
{
    // Few letters, so filters match often and titles share beginnings.
    static const char letters[] = "ABCD E";
    QByteArray t;
    const int length = random.bounded(0, 40);
    for (int i = 0; i < length; ++i)
        t.append(letters[random.bounded(6)]);
    return t;
}

// A catalogue of kRecords titles in categories 1..3 with some codes repeated:
// `where` puts the titles of category 3 only at the start, only at the end or
// throughout, so that some ranges find nothing.
enum class Where { Throughout, Start, End };

void writeRandom(CatalogueFixture& fx, quint32 seed, Where where = Where::Throughout, bool melodies = false)
{
    QRandomGenerator random(seed);
    fx.addCategory(1, "One").addCategory(2, "Two").addCategory(3, "Three");
    for (int i = 0; i < kRecords; ++i) {
        qint32 category = 1 + random.bounded(2);
        if ((where == Where::Throughout && random.bounded(7) == 0) || (where == Where::Start && i < 40) ||
            (where == Where::End && i >= kRecords - 40))
            category = 3;
        const qint32 code = random.bounded(kRecords / 2); // about half the codes repeat
        fx.addSoftware(code, randomTitle(random), random.bounded(1, 1 << 30), randomTitle(random).left(11), category);
        if (melodies)
            fx.addMelody(i, code, randomTitle(random), random.bounded(1, 1 << 20));
    }
}

} // namespace

class TestParallelScan : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { setScanThreads(0); }

    void filterEqualsOnePass_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("where");
        QTest::addColumn<qint32>("category");
        QTest::addColumn<QByteArray>("filter");
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<bool>("prefilled");
        QTest::newRow("all rows, 2 threads") << 2 << int(Where::Throughout) << 1 << QByteArray() << true << false;
        QTest::newRow("all rows, 3 threads") << 3 << int(Where::Throughout) << 2 << QByteArray() << true << false;
        QTest::newRow("anywhere, 8 threads") << 8 << int(Where::Throughout) << 1 << QByteArray("AB") << false << false;
        QTest::newRow("from start, 5 threads") << 5 << int(Where::Throughout) << 2 << QByteArray("C") << true << false;
        QTest::newRow("after rows already there") << 4 << int(Where::Throughout) << 3 << QByteArray() << true << true;
        QTest::newRow("only the first range finds") << 4 << int(Where::Start) << 3 << QByteArray() << true << false;
        QTest::newRow("only the last range finds") << 4 << int(Where::End) << 3 << QByteArray() << true << false;
        QTest::newRow("nothing found") << 4 << int(Where::Throughout) << 9 << QByteArray() << true << false;
        QTest::newRow("one thread") << 1 << int(Where::Throughout) << 1 << QByteArray("D") << false << false;
    }
    void filterEqualsOnePass()
    {
        QFETCH(int, threads);
        QFETCH(int, where);
        QFETCH(qint32, category);
        QFETCH(QByteArray, filter);
        QFETCH(bool, fromStart);
        QFETCH(bool, prefilled);
        CatalogueFixture fx;
        writeRandom(fx, 7 + quint32(threads), Where(where));
        QVERIFY(fx.write());
        const QString main = fx.path(QStringLiteral("Main.scl"));

        SoftwareRows expected, actual;
        if (prefilled) {
            QVERIFY(expected.append(1, 2, "BEFORE", "CD"));
            QVERIFY(actual.append(1, 2, "BEFORE", "CD"));
        }
        QFile file(main);
        QVERIFY(file.open(QIODevice::ReadOnly));
        Catalogue::filterSoftwareRecords(file, main, category, filter, fromStart, expected);

        setScanThreads(threads);
        QVERIFY(recordRanges(kRecords, kSoftwareRecordSize).size() > (threads > 1 ? 1u : 0u));
        Catalogue(fx.folder()).filterSoftware(category, filter, fromStart, actual);
        QCOMPARE(listedOf(actual), listedOf(expected));
        // A later row goes after them, and the same rows fill again alike.
        QVERIFY(actual.append(5, 6, "AFTER", "X"));
        QCOMPARE(actual.title(actual.size() - 1), QByteArrayView("AFTER"));
        actual.clear();
        Catalogue(fx.folder()).filterSoftware(category, filter, fromStart, actual);
        QCOMPARE(actual.size(), expected.size() - (prefilled ? 1 : 0));
    }

    // Codes repeat all over the file: the first record of each code wins, in
    // whichever range it lies, however many threads share the pass.
    void firstRecordWins_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("7") << 7;
    }
    void firstRecordWins()
    {
        QFETCH(int, threads);
        CatalogueFixture fx;
        writeRandom(fx, 99, Where::Throughout, true);
        QVERIFY(fx.write());
        std::map<qint32, TSoftwareRecord> first;
        QList<qint32> codes{-5, 123456789}; // no record has these
        forEachRecord(fx.path(QStringLiteral("Main.scl")), kSoftwareRecordSize, [&](const char* record) {
            const TSoftwareRecord r = decodeSoftware(record);
            if (first.emplace(r.Code, r).second && r.Code % 3 == 0)
                codes.append(r.Code);
            return true;
        });
        // Melodies: every code once, so the last record is wanted too.
        QList<qint32> melodyCodes{0, kRecords - 1, kRecords / 2, kRecords + 10};

        setScanThreads(threads);
        const Catalogue catalogue(fx.folder());
        const QSet<qint32> existing = catalogue.ExistingSoftware(codes);
        // Only the texts: each code once, with its first record's.
        QHash<qint32, std::pair<QByteArray, QByteArray>> texts;
        catalogue.FindTitlesBatch(codes, [&](qint32 code, QByteArray&& title, QByteArray&& cdName) {
            QVERIFY2(!texts.contains(code), qPrintable(QString::number(code)));
            texts.insert(code, {title, cdName});
        });
        QCOMPARE(existing.size(), codes.size() - 2);
        QCOMPARE(texts.size(), codes.size() - 2);
        for (qint32 code : codes) {
            const auto it = first.find(code);
            QCOMPARE(existing.contains(code), it != first.end());
            if (it == first.end())
                continue;
            QCOMPARE(texts.value(code).first, it->second.Title);
            QCOMPARE(texts.value(code).second, it->second.CDName);
            QCOMPARE(catalogue.FindSoftware(code)->Size, it->second.Size);
        }
        QVERIFY(!catalogue.FindSoftware(-5));
        QCOMPARE(catalogue.ExistingMelodies(melodyCodes), QSet<qint32>({0, kRecords - 1, kRecords / 2}));
        QCOMPARE(catalogue.FindMelody(kRecords - 1)->Code, kRecords - 1);
    }

    // A file cut while ranges are being read: the pass ends as one pass in file
    // order would have ended at the cut, with a read failure of the file.
    void fileCutDuringPass_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("4") << 4;
    }
    void fileCutDuringPass()
    {
        QFETCH(int, threads);
        CatalogueFixture fx;
        writeRandom(fx, 5);
        QVERIFY(fx.write());
        const QString main = fx.path(QStringLiteral("Main.scl"));
        setScanThreads(threads);
        QFile file(main);
        openForReading(file);
        const std::vector<RecordRange> ranges = recordRanges(file.size() / kSoftwareRecordSize, kSoftwareRecordSize);
        // Range 0 reads on after the cut: past its first chunk.
        QVERIFY(ranges.front().count * kSoftwareRecordSize > kReadChunkBytes);
        std::vector<std::vector<qint32>> seen(ranges.size());
        std::atomic<bool> cut{false};
        const RangesEnd end = scanRanges(file, main, kSoftwareRecordSize, ranges, [&](int r) {
            return [&, r](const char* record) {
                if (r == 0 && !cut.exchange(true))
                    QFile::resize(main, 10 * kSoftwareRecordSize);
                seen[size_t(r)].push_back(readI32(record));
                return true;
            };
        });
        QCOMPARE(end.last, 0);
        QVERIFY(end.failure);
        try {
            std::rethrow_exception(end.failure);
        } catch (const FileError& e) {
            QCOMPARE(e.operation(), FileError::Operation::Read);
            QCOMPARE(e.fileName(), main);
        }
        // What range 0 delivered is its first read, whole records only.
        QCOMPARE(end.kept(), 1);
        QCOMPARE(qint64(seen[0].size()), kReadChunkBytes / kSoftwareRecordSize);
    }

    // A handler that ends the pass drops every later range, as one pass would
    // never have reached them.
    void stopEndsThePass()
    {
        CatalogueFixture fx;
        writeRandom(fx, 11);
        QVERIFY(fx.write());
        const QString main = fx.path(QStringLiteral("Main.scl"));
        setScanThreads(3);
        QFile file(main);
        openForReading(file);
        const std::vector<RecordRange> ranges = recordRanges(kRecords, kSoftwareRecordSize);
        QVERIFY(ranges.size() > 3);
        const qint64 stopAt = ranges[2].first + 5; // inside range 2
        const RangesEnd end = scanRanges(file, main, kSoftwareRecordSize, ranges, [&](int r) {
            return [record = ranges[size_t(r)].first, stopAt](const char*) mutable { return record++ != stopAt; };
        });
        QCOMPARE(end.last, 2);
        QVERIFY(!end.failure);
    }

    // A pass run on a thread of its own, and joined by the thread waiting for
    // its rows, gives the rows of one pass in file order; a thread that takes
    // several ranges writes on in its last text block.
    void joinedFillEqualsOnePass_data()
    {
        QTest::addColumn<bool>("joined");
        QTest::addColumn<QByteArray>("filter");
        QTest::newRow("one thread takes every range") << false << QByteArray();
        QTest::newRow("joined while it runs") << true << QByteArray();
        QTest::newRow("joined, with a filter") << true << QByteArray("BA");
    }
    void joinedFillEqualsOnePass()
    {
        QFETCH(bool, joined);
        QFETCH(QByteArray, filter);
        CatalogueFixture fx;
        writeRandom(fx, 23);
        QVERIFY(fx.write());
        const QString main = fx.path(QStringLiteral("Main.scl"));
        SoftwareRows expected, actual;
        QFile file(main);
        QVERIFY(file.open(QIODevice::ReadOnly));
        Catalogue::filterSoftwareRecords(file, main, 1, filter, false, expected);

        JoinablePass pass;
        std::thread reader([&] {
            Catalogue(fx.folder()).filterSoftware(1, filter, false, actual, &pass);
            pass.finish();
        });
        if (joined)
            pass.join();
        reader.join();
        QCOMPARE(listedOf(actual), listedOf(expected));
    }

    void joinablePassSharesItsRanges()
    {
        constexpr int kRanges = 40;
        JoinablePass pass;
        std::vector<std::atomic<int>> runs(kRanges);
        std::atomic<int> byJoiner{0};
        const std::thread::id joiner = std::this_thread::get_id();
        std::thread runner([&] {
            pass.run(kRanges, [&](int i) {
                ++runs[size_t(i)];
                if (std::this_thread::get_id() == joiner)
                    ++byJoiner;
                // The first range waits (5 s at most) until the joiner has taken one.
                for (int wait = 0; i == 0 && byJoiner == 0 && wait < 5000; ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
            pass.finish();
        });
        pass.join();
        runner.join();
        QVERIFY(byJoiner > 0);
        for (const std::atomic<int>& r : runs)
            QCOMPARE(r.load(), 1);
        // Once finished, a join returns at once, whether a pass ran or not.
        pass.join();
        JoinablePass neverRun;
        neverRun.finish();
        neverRun.join();
    }
};

QTEST_GUILESS_MAIN(TestParallelScan)
#include "tst_parallelscan.moc"
