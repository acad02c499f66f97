// An album's melodies read from Melody.scl, their orders, the rows they become
// on a designed CD, and the choices of the View command.
#include "core/albums/albums.h"
#include "core/text/scanthreads.h"
#include "tests/support/core/failingdevice.h"
#include "tests/support/core/fixture.h"

#include <QBuffer>
#include <QTest>
#include <cstring>
#include <numeric>

using namespace lorvo;
using lorvo::test::CatalogueFixture;

namespace {

// Gives the codes in row order, so one list comparison checks both which melodies are there and
// their sequence.
QList<qint32> codesOf(const std::vector<MelodyRow>& rows)
{
    QList<qint32> codes;
    for (const MelodyRow& row : rows)
        codes.append(row.code);
    return codes;
}

// Builds a row without any file. The title goes in as raw bytes plus a length and no terminator is
// written, so it must fit the title slot; the length is kept in one byte.
MelodyRow melody(qint32 code, const QByteArray& title, qint64 size)
{
    MelodyRow row;
    row.code = code;
    row.size = size;
    row.titleLength = quint8(title.size());
    std::memcpy(row.title, title.constData(), size_t(title.size()));
    return row;
}

} // namespace

class TestAlbums : public QObject {
    Q_OBJECT

private slots:
    void readsOneAlbumInFileOrder_data()
    {
        QTest::addColumn<qint32>("album");
        QTest::addColumn<QList<qint32>>("codes");
        QTest::newRow("album 7, others skipped") << 7 << QList<qint32>{30, 10, 20};
        QTest::newRow("album 8") << 8 << QList<qint32>{11};
        QTest::newRow("album without melodies") << 9 << QList<qint32>{};
    }
    // The records are written in the order 30, 11, 10, 20, so album 7 must give 30, 10, 20: the
    // file's order, with the album 8 record skipped and no sorting by code.
    void readsOneAlbumInFileOrder()
    {
        QFETCH(qint32, album);
        QFETCH(QList<qint32>, codes);
        CatalogueFixture fx;
        fx.addMelody(30, 7, "Zeta", 95000)
            .addMelody(11, 8, "Other album", 5000)
            .addMelody(10, 7, QByteArray(71, 'x'), 100000)
            .addMelody(20, 7, "", 0);
        // A tail shorter than a record, even one that starts like a melody of album 7.
        QByteArray tail = encodeMelody({99, 7, "Cut", 1}).left(kMelodyRecordSize - 1);
        // Code 99 is in none of the expected lists, so counting this tail as a record would fail
        // the album 7 row.
        fx.appendRawBytes(QString::fromLatin1(kMelodyFile), tail);
        QVERIFY(fx.write());

        std::vector<MelodyRow> rows;
        readAlbumMelodies(Catalogue(fx.folder()), album, rows);
        QCOMPARE(codesOf(rows), codes);
        // The indexes below hold only for album 7, which has three rows; the empty album has no
        // rows[0].
        if (album == 7) {
            QCOMPARE(rows[0].titleText(), QByteArrayView("Zeta"));
            QCOMPARE(rows[0].size, 95000);
            QCOMPARE(rows[1].titleText(), QByteArrayView(QByteArray(71, 'x'))); // a full slot is read whole
            QCOMPARE(rows[2].titleText(), QByteArrayView(""));
        }
    }

    // Covers two failures: a file that cannot be opened, which must throw with its full path, and
    // a read that breaks off after some records.
    void readFailures()
    {
        CatalogueFixture fx;
        fx.omitFile(QString::fromLatin1(kMelodyFile));
        QVERIFY(fx.write());
        std::vector<MelodyRow> rows;
        try {
            readAlbumMelodies(Catalogue(fx.folder()), 7, rows);
            QFAIL("a missing Melody.scl must throw");
        } catch (const FileError& e) {
            QCOMPARE(e.fileName(), fx.path(QString::fromLatin1(kMelodyFile)));
            QVERIFY(!e.description().isEmpty());
        }

        // A read that fails half-way keeps the melodies read before it.
        test::FailingDevice device(encodeMelody({1, 7, "One", 10}) + encodeMelody({2, 8, "Two", 10}) +
                                   encodeMelody({3, 7, "Three", 10}));
        QVERIFY(device.open(QIODevice::ReadOnly));
        // The device delivers three whole records and then fails. Codes 1 and 3 belong to album 7
        // and stay in rows although the call throws; code 2 belongs to album 8.
        QVERIFY_THROWS_EXCEPTION(FileError, readAlbumMelodies(device, QStringLiteral("Melody.scl"), 7, rows));
        QCOMPARE(codesOf(rows), (QList<qint32>{1, 3}));
    }

    // The orders travel as int and are cast back to Comparison. Column 2 has no order of its own:
    // with Size in force it returns Size, with None it returns None.
    void comparisonForColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("inForce");
        QTest::addColumn<int>("chosen");
        QTest::newRow("Title") << 0 << int(Comparison::Size) << int(Comparison::Title);
        QTest::newRow("Size") << 1 << int(Comparison::None) << int(Comparison::Size);
        QTest::newRow("Cod keeps Size") << 2 << int(Comparison::Size) << int(Comparison::Size);
        QTest::newRow("Cod before any choice") << 2 << int(Comparison::None) << int(Comparison::None);
    }
    void comparisonForColumn()
    {
        QFETCH(int, column);
        QFETCH(int, inForce);
        QFETCH(int, chosen);
        QCOMPARE(int(orderForColumn(kMelodyOrders, column, Comparison(inForce))), chosen);
    }

    // By title, bytes decide: B (0x42) comes before Z (0x5A) and both before a (0x61), and ZETA
    // comes before Zeta because E is less than e. That gives codes 3, 2, 4, 1.
    void sorts_data()
    {
        QTest::addColumn<int>("cmp");
        QTest::addColumn<QList<qint32>>("codes");
        // File order: alpha 10.0, ZETA 9.5, Beta 10.0, Zeta 0.5
        QTest::newRow("title: byte order, case apart") << int(Comparison::Title) << QList<qint32>{3, 2, 4, 1};
        // Sizes compare as numbers: 5000, 95000, 100000, 100000 gives codes 4, 2, 1, 3. Compared
        // as displayed text, 10.0 would come before 9.5.
        QTest::newRow("size: 9.5 before 10.0, equal sizes keep their order")
            << int(Comparison::Size) << QList<qint32>{4, 2, 1, 3};
    }
    void sorts()
    {
        QFETCH(int, cmp);
        QFETCH(QList<qint32>, codes);
        const std::vector<MelodyRow> rows = {melody(1, "alpha", 100000), melody(2, "ZETA", 95000),
                                             melody(3, "Beta", 100000), melody(4, "Zeta", 5000)};
        // The sort moves indexes into rows and leaves the rows where they are, so order must first
        // hold each index once.
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        // The same header twice gives the same order.
        for (int click = 0; click < 2; ++click) {
            // The second turn starts from the already sorted order. A sort that reversed on a
            // repeated click, or shuffled equal sizes, would differ here.
            sortMelodyOrder(rows, order, Comparison(cmp));
            QList<qint32> sorted;
            for (int i : order)
                sorted.append(rows[size_t(i)].code);
            QCOMPARE(sorted, codes);
        }
        // alpha and Beta: equal sizes keep their order, the titles swap.
        const std::vector<MelodyRow> pair = {rows[0], rows[2]};
        // Both sizes are 100000, so by size the starting order 0, 1 stays; by title Beta goes
        // before alpha and gives 1, 0.
        std::vector<int> two{0, 1};
        sortMelodyOrder(pair, two, Comparison(cmp));
        QCOMPARE(two, (cmp == int(Comparison::Size) ? std::vector<int>{0, 1} : std::vector<int>{1, 0}));
    }

    // With Comparison::None the titles still get sorted: gamma, alpha, beta gives indexes 1, 2, 0.
    // All sizes are 10, so the size cannot be what decides.
    void localeOrderBeforeAnyChoice()
    {
        const std::vector<MelodyRow> rows = {melody(1, "gamma", 10), melody(2, "alpha", 10), melody(3, "beta", 10)};
        std::vector<int> order{0, 1, 2};
        sortMelodyOrder(rows, order, Comparison::None);
        QCOMPARE(order, (std::vector<int>{1, 2, 0}));
        const std::vector<MelodyRow> pair = {rows[2], rows[1]}; // beta, alpha
        std::vector<int> two{0, 1};
        sortMelodyOrder(pair, two, Comparison::None);
        QCOMPARE(two, (std::vector<int>{1, 0}));
    }

    // The name is cut to its first 8 bytes: AU-00001XYZ loses XYZ, while names of 8 or fewer
    // bytes, the empty one included, come back unchanged.
    void albumCDNameIsCut_data()
    {
        QTest::addColumn<QByteArray>("cdName");
        QTest::addColumn<QByteArray>("albumName");
        QTest::newRow("11 characters") << QByteArray("AU-00001XYZ") << QByteArray("AU-00001");
        QTest::newRow("8 characters") << QByteArray("LV-MUS01") << QByteArray("LV-MUS01");
        QTest::newRow("shorter") << QByteArray("CD1") << QByteArray("CD1");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void albumCDNameIsCut()
    {
        QFETCH(QByteArray, cdName);
        QFETCH(QByteArray, albumName);
        QCOMPARE(albumCDName(cdName), albumName);
    }

    void melodyRowsOnTheCD_data()
    {
        QTest::addColumn<char>("sep");
        QTest::addColumn<QByteArray>("sizeText");
        QTest::newRow("point") << '.' << QByteArray("12.5");
        QTest::newRow("comma") << ',' << QByteArray("12,5");
    }
    // Size 125000 becomes 12.5, so 10000 units make 1.0, and the decimal separator is the one
    // passed in. The code -45 keeps its sign in the id M-45.
    void melodyRowsOnTheCD()
    {
        QFETCH(char, sep);
        QFETCH(QByteArray, sizeText);
        const CDRow row = melodyCDRow(melody(-45, "Song", 125000), sep, "AU-00001");
        QCOMPARE(row.title, QByteArray("Song"));
        QCOMPARE(row.sizeText, sizeText);
        QCOMPARE(row.cdName, QByteArray("AU-00001"));
        QCOMPARE(row.id, QByteArray("M-45"));
        QCOMPARE(row.image(), kImageMelody);
    }

    // An id counts as software only as a capital S followed by a whole signed number. S alone and
    // S12x give no value at all, so a caller can tell them from code 0.
    void softwareCodeOfIds_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<bool>("isSoftware");
        QTest::addColumn<qint32>("code");
        QTest::newRow("software") << QByteArray("S1234") << true << 1234;
        QTest::newRow("negative code") << QByteArray("S-5") << true << -5;
        QTest::newRow("melody") << QByteArray("M1234") << false << 0;
        QTest::newRow("root") << QByteArray("R") << false << 0;
        QTest::newRow("directory") << QByteArray("D1") << false << 0;
        QTest::newRow("lower-case s") << QByteArray("s12") << false << 0;
        QTest::newRow("no code") << QByteArray("S") << false << 0;
        QTest::newRow("not a number") << QByteArray("S12x") << false << 0;
        QTest::newRow("empty") << QByteArray() << false << 0;
    }
    void softwareCodeOfIds()
    {
        QFETCH(QByteArray, id);
        QFETCH(bool, isSoftware);
        QFETCH(qint32, code);
        const std::optional<qint32> found = softwareCodeOf(id);
        QCOMPARE(found.has_value(), isSoftware);
        // In rows without a software code the code column is only a filler and is not compared.
        if (isSoftware)
            QCOMPARE(*found, code);
    }

    void categoryTypes_data()
    {
        QTest::addColumn<qint32>("code");
        QTest::addColumn<int>("type"); // -1: none
        QTest::newRow("album") << 1 << 2;
        QTest::newRow("ordinary title") << 2 << 0;
        QTest::newRow("first of two records wins") << 3 << 2;
        QTest::newRow("no such title") << 99 << -1;
        QTest::newRow("category missing") << 4 << -1;
    }
    // The lookup takes two steps: the title's code leads to a category id in Main.scl, and that id
    // to a type in Category.scl. Code 3 meets the rule of the first record twice: its first record
    // names category 8, whose first record has type 2. Code 4 points to category 77, which does
    // not exist, so nothing is found.
    void categoryTypes()
    {
        QFETCH(qint32, code);
        QFETCH(int, type);
        CatalogueFixture fx;
        fx.addCategory(1, "Games").addCategory(8, "Albums", 2).addCategory(8, "Albums again", 0);
        fx.addSoftware(1, "ALBUM", 10, "AU01", 8)
            .addSoftware(2, "GAME", 10, "CD01", 1)
            .addSoftware(3, "FIRST", 10, "AU02", 8)
            .addSoftware(3, "SECOND", 10, "CD02", 1)
            .addSoftware(4, "ORPHAN", 10, "CD03", 77);
        QVERIFY(fx.write());
        const std::optional<qint32> found = categoryTypeOf(Catalogue(fx.folder()), code);
        QCOMPARE(found ? *found : -1, type);
    }

    void categoryTypeFileErrors_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("Main.scl") << QString::fromLatin1(kMainFile);
        QTest::newRow("Category.scl") << QString::fromLatin1(kCategoryFile);
    }
    void categoryTypeFileErrors()
    {
        QFETCH(QString, missing);
        CatalogueFixture fx;
        // omitFile comes last because adding a record to an omitted file brings it back. Title 1
        // and its category are both added, so the lookup has to go through both files.
        fx.addCategory(8, "Albums", 2).addSoftware(1, "ALBUM", 10, "AU01", 8).omitFile(missing);
        QVERIFY(fx.write());
        try {
            categoryTypeOf(Catalogue(fx.folder()), 1);
            QFAIL("a missing file must throw");
        } catch (const FileError& e) {
            QCOMPARE(e.fileName(), fx.path(missing));
        }
    }

    // The four rows cover every combination of the two flags; the menu is chosen only when both
    // are true.
    void viewDecision_data()
    {
        QTest::addColumn<bool>("inList");
        QTest::addColumn<bool>("onCD");
        QTest::addColumn<int>("action");
        QTest::newRow("both: the menu") << true << true << int(ViewAction::ChooseFromMenu);
        QTest::newRow("software list only") << true << false << int(ViewAction::OpenForSoftwareList);
        QTest::newRow("designed CD only") << false << true << int(ViewAction::OpenForDesignedCD);
        QTest::newRow("neither") << false << false << int(ViewAction::Nothing);
    }
    void viewDecision()
    {
        QFETCH(bool, inList);
        QFETCH(bool, onCD);
        QFETCH(int, action);
        QCOMPARE(int(decideView(inList, onCD)), action);
    }

    // Split over threads, an album's melodies come in file order, whichever
    // ranges hold them.
    void albumOnSeveralThreads_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("5") << 5;
    }
    void albumOnSeveralThreads()
    {
        QFETCH(int, threads);
        CatalogueFixture fx;
        QList<qint32> expected;
        for (int i = 0; i < 70000; ++i) {
            // Album 7 gets every ninth melody and the last nine, 69991 to 69999. The matches are
            // thus spread over the whole file, and the last record, which is no multiple of 9,
            // belongs to the album, so a range that loses its end is noticed.
            const qint32 album = (i % 9 == 0 || i > 69990) ? 7 : 8;
            fx.addMelody(i, album, "M" + QByteArray::number(i), i);
            if (album == 7)
                expected.append(i);
        }
        QVERIFY(fx.write());
        setScanThreads(threads);
        std::vector<MelodyRow> rows;
        readAlbumMelodies(Catalogue(fx.folder()), 7, rows);
        // Set before the checks: a failing QCOMPARE returns at once and would leave the row's
        // thread count in force for whatever runs next.
        setScanThreads(0);
        QList<qint32> codes;
        for (const MelodyRow& row : rows)
            codes.append(row.code);
        QCOMPARE(codes, expected);
        QCOMPARE(rows.back().titleText(), QByteArrayView("M69999"));
    }
};

QTEST_GUILESS_MAIN(TestAlbums)
#include "tst_albums.moc"
