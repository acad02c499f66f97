/*
 * Checks the search of software and melody titles and the ordering of what it finds. Most search
 * tests fill a CatalogueFixture, write it to a folder, open a Catalogue on that folder and let
 * searchSoftware or searchMelodies append rows to a FoundTitles. The rows are then read back
 * through its text accessors, since CD names and album titles of melodies come from Main.scl and
 * not from the melody records. The matcher, the column choice and the orderings are tested without
 * files, the orderings on rows built by hand or from a fixed seed. Scan counts come from a running
 * counter, so tests compare its value before and after a search.
 */
#include "core/catalogue/scancounter.h"
#include "core/search/titlesearch.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "core/text/ordering.h"
#include "core/text/scanthreads.h"
#include "tests/support/core/failingdevice.h"
#include "tests/support/core/fixture.h"
#include "tests/support/core/randomtitles.h"

#include <QCollator>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <cstring>

using namespace lorvo;
using lorvo::test::CatalogueFixture;

namespace {

// The results' display order as the Find window makes it.
std::vector<int> ordered(const FoundTitles& found, ResultComparison cmp, const QLocale& locale = QLocale::system())
{
    // A new sorter for each call, so nothing an earlier ordering left in it can influence this
    // one. The result holds indices into found.rows, not codes.
    ListSorter sorter;
    std::vector<int> order;
    orderResults(sorter, found, cmp, order, locale);
    return order;
}

// An empty order means the rows as they stand in found. An ordering that wrongly came back empty
// would therefore give file order here; in orders() that is 1, 2, 3, 4, which none of its expected
// lists equals, so it would still be noticed.
QList<qint32> codesOf(const FoundTitles& found, const std::vector<int>& order = {})
{
    QList<qint32> codes;
    if (order.empty()) {
        for (const FoundTitle& row : found.rows)
            codes.append(row.code);
    } else {
        for (int i : order)
            codes.append(found.rows[size_t(i)].code);
    }
    return codes;
}

// Software 1..4 in three categories; melodies of albums 2 and 3, one of album
// 99 that no record has. Album 3 occurs twice in Main.scl: the first wins.
void fillSearchCatalogue(CatalogueFixture& fx)
{
    // The last argument is the category and the third the size, where 95000 stands for 9.5. The
    // late record with code 3 has another title and CD name, so a lookup that took the last record
    // instead of the first would show up as "LATE".
    fx.addSoftware(1, "ABBA GOLD", 95000, "CD01", 1)
        .addSoftware(2, "Crab Album", 100000, "CD02", 2)
        .addSoftware(3, "\xC9t\xE9 Songs", 7000000, "CD03", 3) // "Été Songs"
        .addSoftware(4, "zebra", 5000, "CD04", 1)
        .addSoftware(3, "Second record of 3", 1, "LATE", 3);
    // The second argument is the album's software code. Melody 12 contains "ab" although its album
    // 99 is missing, which lets the tests tell a hit without an album from no hit at all.
    fx.addMelody(10, 2, "Abba Song", 30000)
        .addMelody(11, 3, "crabs", 20000)
        .addMelody(12, 99, "Lost ab", 10000)
        .addMelody(13, 3, "Nothing here", 10000)
        .addMelody(14, 2, "\xE9t\xE9", 10000); // "été"
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data runs first and fills
// the table for the slot of the same name without that ending, which is then called once for each
// row.
class TestTitleSearch : public QObject {
    Q_OBJECT

private slots:
    void foldsOnlyAsciiLetters()
    {
        // The signs @ [ ` { sit directly before and after the ranges A-Z and a-z, so a bound that
        // is off by one would change one of them. The bytes E9 and C9 in the second check differ
        // by 20 hex, just as a and A do, so a fold that cleared that bit in all bytes would fail
        // there.
        QCOMPARE(foldLetters("abz AZ 09 @[`{"), QByteArray("ABZ AZ 09 @[`{"));
        // Accented letters and every byte above 127 stay as they are.
        QCOMPARE(foldLetters("\xE9\xC9\xFF\xE0"), QByteArray("\xE9\xC9\xFF\xE0"));
    }

    // QFETCH finds a column by its name and reads it with the type given there, so both must stay
    // the same here and in matching().
    void matching_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<bool>("matches");
        QTest::newRow("ab anywhere in ABBA") << QByteArray("ab") << false << QByteArray("ABBA") << true;
        QTest::newRow("ab anywhere in Crab") << QByteArray("ab") << false << QByteArray("Crab") << true;
        QTest::newRow("ab from the start in ABBA") << QByteArray("ab") << true << QByteArray("ABBA") << true;
        QTest::newRow("ab from the start in Crab") << QByteArray("ab") << true << QByteArray("Crab") << false;
        QTest::newRow("upper query, lower title") << QByteArray("DOOM") << true << QByteArray("doom 2") << true;
        // The whole title equals the beginning of the query. The matcher must not report a hit on
        // the part that fits, nor compare past the title's end.
        QTest::newRow("query longer than title") << QByteArray("abc") << false << QByteArray("ab") << false;
        // In "abba" the b at index 1 is followed by another b, so the first candidate fails and
        // the match is the "ba" at index 2. A matcher that gave up after the first fitting letter
        // would miss it.
        QTest::newRow("second occurrence only") << QByteArray("ba") << false << QByteArray("abba") << true;
        QTest::newRow("from start, later occurrence") << QByteArray("ba") << true << QByteArray("abba") << false;
        QTest::newRow("e acute does not find E acute") << QByteArray("\xE9") << false << QByteArray("\xC9TE") << false;
        QTest::newRow("e acute finds e acute") << QByteArray("\xE9") << false << QByteArray("caf\xE9") << true;
        QTest::newRow("E acute does not find e acute")
            << QByteArray("\xC9") << false << QByteArray("\xE9t\xE9") << false;
        // The query is not trimmed: without its blank, "a" would be found in "ab".
        QTest::newRow("blank is kept") << QByteArray("a ") << false << QByteArray("ab") << false;
        // Other tests rely on this to list every record, such as melodyAlbums() and
        // readFailureKeepsRows().
        QTest::newRow("empty query matches") << QByteArray() << true << QByteArray("x") << true;
        QTest::newRow("empty title") << QByteArray("a") << false << QByteArray() << false;
    }
    void matching()
    {
        QFETCH(QByteArray, query);
        QFETCH(bool, fromStart);
        QFETCH(QByteArray, title);
        QFETCH(bool, matches);
        QCOMPARE(TitleQuery(query, fromStart).matches(title), matches);
    }

    // The word-wise matcher against a plain one, on titles of every length up
    // to a slot's, queries at every position, near misses and high bytes.
    void matcherAgreesWithPlainSearch()
    {
        test::RandomTitles random(1);
        int hits = 0;
        for (int i = 0; i < 20000; ++i) {
            const QByteArray title = random.word(random.below(76));
            const QByteArray query = random.pattern(title, 4);
            for (bool fromStart : {false, true}) {
                // The plain search folds both sides first and then uses QByteArray's own
                // startsWith and contains, so it shares only the folding with the matcher under
                // test.
                const QByteArray t = foldLetters(title), q = foldLetters(query);
                const bool expected = fromStart ? t.startsWith(q) : t.contains(q);
                hits += expected;
                // Both texts are printed as hex, because they may hold bytes that cannot be shown,
                // and unfolded, so that a failing pair can be copied into matching_data().
                QVERIFY2(TitleQuery(query, fromStart).matches(title) == expected,
                         qPrintable(QString::fromLatin1(title.toHex()) + " / " + QString::fromLatin1(query.toHex())));
            }
        }
        // The loop makes 40000 comparisons, two for each title. If nearly all of them expected no
        // match, a matcher that always said no would almost pass, so a fair share must be real
        // hits.
        QVERIFY(hits > 5000);
    }

    void searches_data()
    {
        QTest::addColumn<bool>("melodies");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<QList<qint32>>("codes");
        // Every category is searched; hits come in file order.
        QTest::newRow("software ab from start") << false << QByteArray("ab") << true << QList<qint32>{1};
        QTest::newRow("software ab anywhere") << false << QByteArray("ab") << false << QList<qint32>{1, 2};
        // Only the third byte of "Été Songs" is a small e acute; the capital at its start does not
        // count. The later record with code 3 has no accented letter, so the code appears once.
        QTest::newRow("software e acute") << false << QByteArray("\xE9") << false << QList<qint32>{3};
        QTest::newRow("software no hit") << false << QByteArray("xyz") << false << QList<qint32>{};
        QTest::newRow("melodies ab from start") << true << QByteArray("ab") << true << QList<qint32>{10};
        // Melody 12 is listed although its album has no record: a missing album does not remove a
        // hit.
        QTest::newRow("melodies ab anywhere") << true << QByteArray("ab") << false << QList<qint32>{10, 11, 12};
        QTest::newRow("melodies E acute") << true << QByteArray("\xC9") << false << QList<qint32>{};
        QTest::newRow("melodies no hit") << true << QByteArray("qq") << true << QList<qint32>{};
    }
    void searches()
    {
        QFETCH(bool, melodies);
        QFETCH(QByteArray, query);
        QFETCH(bool, fromStart);
        QFETCH(QList<qint32>, codes);
        CatalogueFixture fx;
        fillSearchCatalogue(fx);
        QVERIFY(fx.write());
        const Catalogue catalogue(fx.folder());
        FoundTitles found;
        const TitleQuery q(query, fromStart);
        // The counter goes on over all tests, so only its difference across the search says
        // anything. Nothing else that reads records may stand between here and the comparison.
        const quint64 scansBefore = recordScanCount();
        const int count = melodies ? searchMelodies(catalogue, q, found) : searchSoftware(catalogue, q, found);
        QCOMPARE(count, codes.size());
        // One pass over the searched file; melodies that were found need one over Main.scl.
        QCOMPARE(recordScanCount() - scansBefore, quint64(melodies && count > 0 ? 2 : 1));
        QCOMPARE(codesOf(found), codes);
        for (const FoundTitle& row : found.rows)
            QCOMPARE(row.kind, melodies ? FoundTitle::Melody : FoundTitle::Software);
    }

    void softwareRowFields()
    {
        CatalogueFixture fx;
        fillSearchCatalogue(fx);
        QVERIFY(fx.write());
        FoundTitles found;
        // The Catalogue is a temporary that is gone after this statement, while the row's texts
        // are read further down. FoundTitles must therefore hold the texts itself and not point
        // into the catalogue.
        QCOMPARE(searchSoftware(Catalogue(fx.folder()), TitleQuery("songs", false), found), 1);
        const FoundTitle& row = found.rows.front();
        QCOMPARE(found.titleText(row), QByteArrayView("\xC9t\xE9 Songs"));
        QCOMPARE(found.cdNameText(row), QByteArrayView("CD03"));
        QCOMPARE(row.size, qint64(7000000));
        QCOMPARE(row.id(), QByteArray("S3"));
        QCOMPARE(found.albumText(row), QByteArrayView());
    }

    // Each melody gets the CD name and title of the first record with its
    // album's code, or nothing; the one pass over Main.scl answers as one
    // lookup per melody would.
    void melodyAlbums()
    {
        CatalogueFixture fx;
        fillSearchCatalogue(fx);
        QVERIFY(fx.write());
        const Catalogue catalogue(fx.folder());
        FoundTitles found;
        // The empty query matches all five melodies, so the rows stand in the order they were
        // added and can be compared with expected by index.
        QCOMPARE(searchMelodies(catalogue, TitleQuery("", true), found), 5);
        struct Expected {
            const char* id;
            const char* cdName;
            const char* album;
        };
        const Expected expected[] = {{"M10", "CD02", "Crab Album"},
                                     {"M11", "CD03", "\xC9t\xE9 Songs"},
                                     {"M12", "", ""},
                                     {"M13", "CD03", "\xC9t\xE9 Songs"},
                                     {"M14", "CD02", "Crab Album"}};
        QCOMPARE(found.rows.size(), std::size(expected));
        for (size_t i = 0; i < found.rows.size(); ++i) {
            const FoundTitle& row = found.rows[i];
            QCOMPARE(row.id(), QByteArray(expected[i].id));
            QCOMPARE(found.cdNameText(row), QByteArrayView(expected[i].cdName));
            QCOMPARE(found.albumText(row), QByteArrayView(expected[i].album));
            // The lookup of a single code serves as a second reference beside the fixed table. For
            // album 99 it finds nothing, and the row's texts must then be empty.
            const auto single = catalogue.FindSoftware(row.albumCode);
            QCOMPARE(found.cdNameText(row), single ? QByteArrayView(single->CDName) : QByteArrayView());
            QCOMPARE(found.albumText(row), single ? QByteArrayView(single->Title) : QByteArrayView());
        }
    }

    void manyAlbumsInOnePass()
    {
        // More albums than a read chunk of Main.scl holds, named out of order
        // and again after other albums, some of them missing.
        CatalogueFixture fx;
        for (int code = 1; code <= 500; ++code)
            fx.addSoftware(code, "Album " + QByteArray::number(code), code, "AU" + QByteArray::number(code), 2);
        // Serves as the code of the next melody and, after the loops, as the number of melodies to
        // be found.
        int melody = 0;
        for (int round = 0; round < 3; ++round) {
            // The albums run 520, 513, 506, 499 and so on down to 2, which makes 75 of them. The
            // first three lie above 500 and have no record. With two tracks each and three rounds
            // that gives 450 melodies.
            for (int album = 520; album >= 1; album -= 7) {
                for (int track = 0; track < 2; ++track)
                    fx.addMelody(++melody, album, "Track", 1);
            }
        }
        QVERIFY(fx.write());
        const Catalogue catalogue(fx.folder());
        FoundTitles found;
        const quint64 scansBefore = recordScanCount();
        QCOMPARE(searchMelodies(catalogue, TitleQuery("track", true), found), melody);
        // Melody.scl once and Main.scl once, however many albums.
        QCOMPARE(recordScanCount() - scansBefore, quint64(2));
        // The single lookups come after the scan count has been compared, so whatever they read
        // cannot add to it.
        for (const FoundTitle& row : found.rows) {
            const auto single = catalogue.FindSoftware(row.albumCode);
            QCOMPARE(found.cdNameText(row), single ? QByteArrayView(single->CDName) : QByteArrayView());
            QCOMPARE(found.albumText(row), single ? QByteArrayView(single->Title) : QByteArrayView());
        }
    }

    void missingFiles_data()
    {
        QTest::addColumn<bool>("melodies");
        QTest::addColumn<QString>("omitted");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<bool>("fails");
        // The number of rows that must still be in found after the search, whether it threw or
        // not.
        QTest::addColumn<int>("kept");
        QTest::newRow("software without Main.scl") << false << QString(kMainFile) << QByteArray("a") << true << 0;
        QTest::newRow("melodies without Melody.scl") << true << QString(kMelodyFile) << QByteArray("a") << true << 0;
        // The melodies read stay listed, none with an album.
        QTest::newRow("melody hits without Main.scl") << true << QString(kMainFile) << QByteArray("ab") << true << 3;
        // Nothing to look up: Main.scl is not needed.
        QTest::newRow("no melody hits without Main.scl")
            << true << QString(kMainFile) << QByteArray("xyz") << false << 0;
    }
    void missingFiles()
    {
        QFETCH(bool, melodies);
        QFETCH(QString, omitted);
        QFETCH(QByteArray, query);
        QFETCH(bool, fails);
        QFETCH(int, kept);
        CatalogueFixture fx;
        fillSearchCatalogue(fx);
        fx.omitFile(omitted);
        QVERIFY(fx.write());
        const Catalogue catalogue(fx.folder());
        FoundTitles found;
        const TitleQuery q(query, false);
        // Both outcomes are checked: a search that should fail but returns stops at the first
        // check, and one that should succeed but throws stops at the first check in the handler.
        // The error has to name the omitted file, which for melody hits is Main.scl and not the
        // file being searched.
        try {
            const int count = melodies ? searchMelodies(catalogue, q, found) : searchSoftware(catalogue, q, found);
            QVERIFY(!fails);
            QCOMPARE(count, 0);
        } catch (const FileError& e) {
            QVERIFY(fails);
            QCOMPARE(e.fileName(), fx.path(omitted));
            QVERIFY(!e.description().isEmpty());
        }
        QCOMPARE(int(found.rows.size()), kept);
        for (const FoundTitle& row : found.rows) {
            QVERIFY(TitleQuery(query, false).matches(found.titleText(row)));
            // An album of -1 means that the row has none, and its CD name and album title then
            // read as empty.
            QCOMPARE(row.album, -1);
            QVERIFY(found.cdNameText(row).isEmpty());
            QVERIFY(found.albumText(row).isEmpty());
        }
        // Holds after a failed album lookup too: the melodies stay, but no half-finished list of
        // albums is left behind.
        QVERIFY(found.albums.empty());
    }

    void readFailureKeepsRows_data()
    {
        QTest::addColumn<bool>("melodies");
        QTest::newRow("Main.scl") << false;
        QTest::newRow("Melody.scl") << true;
    }
    void readFailureKeepsRows()
    {
        QFETCH(bool, melodies);
        const int recordSize = melodies ? kMelodyRecordSize : kSoftwareRecordSize;
        QByteArray bytes;
        for (int i = 0; i < 1000; ++i) {
            if (melodies)
                bytes += encodeMelody({i, 1, "Song " + QByteArray::number(i), 1});
            else
                bytes += encodeSoftware({i, "Title " + QByteArray::number(i), 1, "CD", 1, 0, {}});
        }
        // The device fails after 300 whole records and half of the next.
        test::FailingDevice device(bytes.left(300 * recordSize + recordSize / 2));
        QVERIFY(device.open(QIODevice::ReadOnly));
        FoundTitles found;
        // The empty query turns each whole record into a row, so the number of rows tells how many
        // records were taken before the error.
        const TitleQuery q("", true);
        try {
            if (melodies)
                searchMelodyRecords(device, QStringLiteral("test"), q, found);
            else
                searchSoftwareRecords(device, QStringLiteral("test"), q, found);
            QFAIL("no error");
        } catch (const FileError& e) {
            QCOMPARE(e.fileName(), QStringLiteral("test"));
            // The device was opened above without trouble, so the failure must be reported as one
            // of reading. The name "test" is only what was passed in for the error to carry.
            QCOMPARE(e.operation(), FileError::Operation::Read);
        }
        // Codes start at 0, so 300 whole records end with code 299. The half record that follows
        // must not become a row.
        QCOMPARE(found.rows.size(), size_t(300));
        QCOMPARE(found.rows.back().code, 299);
    }

    void shortTailIgnored()
    {
        CatalogueFixture fx;
        // The appended bytes are all the letter searched for, so a tail taken for a record would
        // count as a second hit.
        fx.addMelody(1, 1, "ab", 1).appendRawBytes(kMelodyFile, QByteArray(50, 'a'));
        fx.addSoftware(1, "ab", 1, "CD", 1).appendRawBytes(kMainFile, QByteArray(100, 'a'));
        QVERIFY(fx.write());
        FoundTitles found;
        QCOMPARE(searchMelodies(Catalogue(fx.folder()), TitleQuery("a", false), found), 1);
        // The same found is used again without being cleared. The search appends its row after the
        // melody's but returns only the number it added itself, 1 and not 2.
        QCOMPARE(searchSoftware(Catalogue(fx.folder()), TitleQuery("a", false), found), 1);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(codesOf(found), (QList<qint32>{1, 1}));
    }

    void orders_data()
    {
        QTest::addColumn<ResultComparison>("cmp");
        QTest::addColumn<QList<qint32>>("codes");
        // File order: 1 alpha 10.0 cd-b (album Zulu), 2 ZETA 9.5 (no album),
        // 3 Beta 10.0 CD-A (album alpha), 4 ZETA 700.0 cd-b (album Zulu).
        // Byte order: upper case before lower case; equal rows keep file order.
        QTest::newRow("title") << ResultComparison::Title << QList<qint32>{3, 2, 4, 1};
        // Rows 1 and 3 are both 10.0 and keep file order between 9.5 and 700.0.
        QTest::newRow("size") << ResultComparison::Size << QList<qint32>{2, 1, 3, 4};
        // Row 2 has no album and so an empty CD name, which sorts first. "CD-A" comes before
        // "cd-b" by its capitals, and rows 1 and 4 share "cd-b" and keep file order.
        QTest::newRow("CD name") << ResultComparison::CDName << QList<qint32>{2, 3, 1, 4};
        QTest::newRow("album") << ResultComparison::Album << QList<qint32>{2, 1, 4, 3};
    }
    void orders()
    {
        QFETCH(ResultComparison, cmp);
        QFETCH(QList<qint32>, codes);
        const FoundTitles found = orderFixture();
        QCOMPARE(codesOf(found, ordered(found, cmp)), codes);
    }

    // Before any header is clicked: the titles in the locale's collation,
    // equal titles in file order; the C locale orders by Unicode code units.
    void localeOrder_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("sv_SE") << "sv_SE";
    }
    void localeOrder()
    {
        QFETCH(QString, locale);
        const QLocale l(locale);
        FoundTitles found;
        // One title is written as two literals because a hex escape takes in every hex digit after
        // it, and the e of "es" would be one. "Morning Rain" occurs twice, at indices 8 and 10,
        // with a lower case variant between, to show that equal titles keep file order.
        const char* const titles[] = {"alpha",
                                      "ZETA",
                                      "Beta",
                                      "\x80uro",
                                      "\xE9t\xE9",
                                      "\xC9T\xC9",
                                      "\x9F"
                                      "es",
                                      "Morning Rainbow",
                                      "Morning Rain",
                                      "morning rain",
                                      "Morning Rain",
                                      "",
                                      "\xC5ngen",
                                      "Zebra",
                                      "a",
                                      "Morning Rai"};
        int code = 0;
        for (const char* t : titles)
            found.append(FoundTitle::Melody, ++code, 0, t);
        const std::vector<int> order = ordered(found, ResultComparison::None, l);
        QCOMPARE(order.size(), found.rows.size());
        const QCollator collator(l);
        // Checking neighbours is enough, since the collator's order carries over from pair to
        // pair. Equal titles must also have rising indices, so no row can occur twice; together
        // with the size compared above, each row is there exactly once.
        for (size_t i = 1; i < order.size(); ++i) {
            const FoundTitle& a = found.rows[size_t(order[i - 1])];
            const FoundTitle& b = found.rows[size_t(order[i])];
            const int c = collator.compare(fromAnsi(found.titleText(a)), fromAnsi(found.titleText(b)));
            QVERIFY2(c < 0 || (c == 0 && order[i - 1] < order[i]),
                     qPrintable(fromAnsi(found.titleText(a)) + " / " + fromAnsi(found.titleText(b))));
        }
    }

    // Many texts sharing long beginnings, zero bytes and high bytes included,
    // more than the ordering takes two bytes at a time for: the same order as a
    // stable sort on the bytes, or on the UTF-16 code units for the C locale.
    void orderOfManyTexts_data()
    {
        QTest::addColumn<ResultComparison>("cmp");
        QTest::newRow("bytes") << ResultComparison::Title;
        QTest::newRow("C locale") << ResultComparison::None;
    }
    void orderOfManyTexts()
    {
        QFETCH(ResultComparison, cmp);
        FoundTitles found;
        // A fixed start value gives the same texts on every run. Only bits 16 to 30 of each step
        // are used, because the low bits of such a generator repeat after short periods.
        quint32 seed = 7;
        auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
        // Filled from single characters and not from a string literal, so sizeof is exactly the
        // nine entries with no closing zero added.
        const char alphabet[] = {'\0', 'a', 'A', 'b', ' ', '\xFF', '\x80', '\x9F', '\xE9'};
        for (int i = 0; i < 20000; ++i) {
            // Every third text begins with the same 13 bytes, so telling those apart takes more
            // than their first few bytes. Where no beginning is given and the length comes out as
            // 0, the text is empty, so there are also many equal texts to keep in file order.
            QByteArray t = (i % 3 == 0) ? QByteArray("Morning Rain ") : QByteArray();
            const int length = int(next() % 20);
            for (int k = 0; k < length; ++k)
                t += alphabet[next() % sizeof alphabet];
            found.append(FoundTitle::Software, i, 0, t);
        }
        // Starts as 0, 1, 2 and so on, so the stable sort leaves equal texts in file order, which
        // is what the ordering must do as well.
        std::vector<int> expected(found.rows.size());
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = int(i);
        auto text = [&](int i) { return found.titleText(found.rows[size_t(i)]); };
        if (cmp == ResultComparison::Title) {
            std::stable_sort(expected.begin(), expected.end(),
                             [&](int a, int b) { return compareBytes(text(a), text(b)) < 0; });
        } else {
            // QString's own comparison goes by UTF-16 code units, so the texts are decoded before
            // they are compared.
            std::stable_sort(expected.begin(), expected.end(),
                             [&](int a, int b) { return fromAnsi(text(a)) < fromAnsi(text(b)); });
        }
        QCOMPARE(ordered(found, cmp, QLocale::c()), expected);
    }

    void columnsChooseComparisons()
    {
        const auto inForce = ResultComparison::Size;
        QCOMPARE(orderForColumn(kResultOrders, 0, inForce), ResultComparison::Title);
        // Here None is in force instead of Size, for otherwise a column that merely kept the order
        // in force would give the same answer.
        QCOMPARE(orderForColumn(kResultOrders, 1, ResultComparison::None), ResultComparison::Size);
        QCOMPARE(orderForColumn(kResultOrders, 2, inForce), ResultComparison::CDName);
        QCOMPARE(orderForColumn(kResultOrders, 3, inForce), ResultComparison::Album);
        // Code keeps what is in force.
        QCOMPARE(orderForColumn(kResultOrders, 4, inForce), inForce);
        QCOMPARE(orderForColumn(kResultOrders, 4, ResultComparison::None), ResultComparison::None);
    }

private:
    static FoundTitles orderFixture()
    {
        FoundTitles found;
        // Each entry is the album's title and then its CD name. A row refers to it by its index in
        // this list, so 0 is Zulu and 1 is alpha.
        found.albums = {{"Zulu", "cd-b"}, {"alpha", "CD-A"}};
        // Melodies: their CD names are their albums'.
        auto add = [&](qint32 code, QByteArrayView title, qint64 size, qint32 album) {
            // append returns the new row by reference, and the album is set on the row inside
            // found.
            found.append(FoundTitle::Melody, code, size, title).album = album;
        };
        add(1, "alpha", 100000, 0);
        add(2, "ZETA", 95000, -1);
        add(3, "Beta", 100000, 1);
        add(4, "ZETA", 7000000, 0);
        return found;
    }

    // The searches split over several threads find what one pass in file
    // order finds: the same rows, in file order, with the same albums. The
    // files are large enough to be split; codes repeat, so the first software
    // record of a code is the album.
    void searchesEqualOnePass_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<bool>("fromStart");
        QTest::newRow("2 threads, anywhere") << 2 << QByteArray("ab") << false;
        QTest::newRow("3 threads, from start") << 3 << QByteArray("c") << true;
        QTest::newRow("6 threads, everything") << 6 << QByteArray() << false;
        QTest::newRow("4 threads, nothing") << 4 << QByteArray("zz") << false;
    }
    void searchesEqualOnePass()
    {
        QFETCH(int, threads);
        QFETCH(QByteArray, query);
        QFETCH(bool, fromStart);
        CatalogueFixture fx;
        QRandomGenerator random(3);
        auto title = [&] {
            QByteArray t;
            for (int i = random.bounded(0, 30); i > 0; --i)
                t.append("ABCabc "[random.bounded(7)]);
            return t;
        };
        for (int i = 0; i < 15000; ++i)
            fx.addSoftware(random.bounded(4000), title(), i, title().left(11), 1 + random.bounded(3));
        for (int i = 0; i < 60000; ++i)
            fx.addMelody(i, random.bounded(4500), title(), i);
        QVERIFY(fx.write());
        const Catalogue catalogue(fx.folder());
        const TitleQuery q(query, fromStart);
        auto rowsOf = [](const FoundTitles& f) {
            QList<QByteArray> out;
            for (const FoundTitle& row : f.rows)
                out.append(row.id() + '|' + f.titleText(row).toByteArray() + '|' + QByteArray::number(row.size) + '|' +
                           f.cdNameText(row).toByteArray() + '|' + f.albumText(row).toByteArray());
            return out;
        };

        FoundTitles expectedSoftware, expectedMelodies;
        {
            const QString main = fx.path(QStringLiteral("Main.scl")), melody = fx.path(QStringLiteral("Melody.scl"));
            QFile mainFile(main), melodyFile(melody);
            QVERIFY(mainFile.open(QIODevice::ReadOnly) && melodyFile.open(QIODevice::ReadOnly));
            searchSoftwareRecords(mainFile, main, q, expectedSoftware);
            searchMelodyRecords(melodyFile, melody, q, expectedMelodies);
            attachAlbums(catalogue, expectedMelodies, 0);
        }
        setScanThreads(threads);
        FoundTitles software, melodies;
        QCOMPARE(searchSoftware(catalogue, q, software), int(expectedSoftware.rows.size()));
        QCOMPARE(searchMelodies(catalogue, q, melodies), int(expectedMelodies.rows.size()));
        setScanThreads(0);
        QCOMPARE(rowsOf(software), rowsOf(expectedSoftware));
        QCOMPARE(rowsOf(melodies), rowsOf(expectedMelodies));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestTitleSearch)
#include "tst_titlesearch.moc"
