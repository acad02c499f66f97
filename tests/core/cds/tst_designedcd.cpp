/*
 * Checks how a designed CD handles its rows: free space, lookup by ID, comparing, sorting,
 * inserting and clearing. The table-driven tests work in pairs: a _data slot fills the columns,
 * and the slot of the same name fetches one table row, builds CDRow values through row or
 * parseRows, calls the library function and compares the outcome. Sorting and inserting meet in
 * the comparison field of DesignedCD: a successful sort stores its comparison there, and insertRow
 * places new rows by it. Each test builds its own CDs and rows, so the tests can run in any order.
 */
#include "core/cds/designedcd.h"
#include "core/text/numbers.h"

#include <QTest>

using namespace lorvo;

// Lets a Comparison travel in a QVariant, which is how QFETCH receives table values. The macro has
// to stand at global scope, so the type is written with its namespace.
Q_DECLARE_METATYPE(lorvo::Comparison)

namespace {

// Takes the ID first because the tests care about it most, while CDRow is filled as title, size,
// CD name, ID. All four are byte arrays, so a swapped pair would still compile.
CDRow row(QByteArray id, QByteArray title, QByteArray size = "1.0", QByteArray cdName = "CD0001")
{
    return CDRow{std::move(title), std::move(size), std::move(cdName), std::move(id)};
}

QByteArrayList ids(const std::vector<CDRow>& rows)
{
    QByteArrayList out;
    for (const CDRow& r : rows)
        out << r.id;
    return out;
}

// Rows given as "id:title:size:cdname" so a table row stays on one line.
std::vector<CDRow> parseRows(const QByteArrayList& rowTexts)
{
    std::vector<CDRow> out;
    for (const QByteArray& s : rowTexts) {
        // A colon cannot be part of a field here. The defaults apply to fields that are absent, so
        // "S2:alpha" gets size "1.0" and CD name "CD"; a field that is present but empty stays
        // empty.
        const QByteArrayList f = s.split(':');
        out.push_back(row(f.value(0), f.value(1), f.value(2, "1.0"), f.value(3, "CD")));
    }
    return out;
}

} // namespace

class TstDesignedCD : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests. A slot named with _data is not a test itself: it
    // supplies the table for the slot whose name it extends, so the two names must stay in step.
    void freeSpace_data();
    void freeSpace();
    void freeSpaceSaysWhy_data();
    void freeSpaceSaysWhy();
    void findRowById();
    void compareRows_data();
    void compareRows();
    void compareBySizeFailsOnText();
    void sortRows_data();
    void sortRows();
    void sortFailureChangesNothing();
    void insertRowKeepsOrder_data();
    void insertRowKeepsOrder();
    void insertRowWithBadSizeAppends();
    void clearCDKeepsCapacityAndComparison();
};

void TstDesignedCD::freeSpace_data()
{
    QTest::addColumn<char>("sep");
    QTest::addColumn<qint64>("capacityMb");
    QTest::addColumn<QByteArrayList>("sizes");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<QByteArray>("shown"); // the free-space display

    // 100.5 + 200.25 = 300.75, and 675 - 300.75 = 374.25. The next case adds 400.0, which makes
    // 700.75 and a negative result: an overfull CD is a valid answer, not an error.
    QTest::newRow("dot") << '.' << qint64(675) << QByteArrayList{"100.5", "200.25"} << true << QByteArray("374.25");
    QTest::newRow("dot overfull") << '.' << qint64(675) << QByteArrayList{"100.5", "200.25", "400.0"} << true
                                  << QByteArray("-25.75");
    QTest::newRow("comma") << ',' << qint64(675) << QByteArrayList{"100,5", "200,25"} << true << QByteArray("374,25");
    QTest::newRow("comma overfull") << ',' << qint64(675) << QByteArrayList{"100,5", "200,25", "400,0"} << true
                                    << QByteArray("-25,75");
    QTest::newRow("no capacity") << '.' << qint64(0) << QByteArrayList{"100.5", "200.25"} << true
                                 << QByteArray("-300.75");
    // With no rows the whole capacity is free, and a whole number is shown without a separator or
    // decimals.
    QTest::newRow("empty CD") << '.' << qint64(675) << QByteArrayList{} << true << QByteArray("675");
    // Exact sums: ten times 0.1 is exactly 1, not 0.9999...
    QTest::newRow("exact tenths") << '.' << qint64(1) << QByteArrayList(10, "0.1") << true << QByteArray("0");
    // Four decimals is the finest step an amount can hold, as 1 MB is 10000 units: 700 - 12.3457 =
    // 687.6543.
    QTest::newRow("four decimals") << '.' << qint64(700) << QByteArrayList{"0.0001", "12.3456"} << true
                                   << QByteArray("687.6543");
    // A single unreadable size leaves the total without a value, even though 100.5 could be read.
    // The last column is then not looked at.
    QTest::newRow("not a number") << '.' << qint64(675) << QByteArrayList{"100.5", "abc"} << false << QByteArray();
    // The separator is strict: "100,5" does not parse when the separator is a dot.
    QTest::newRow("other separator") << '.' << qint64(675) << QByteArrayList{"100,5"} << false << QByteArray();
}

void TstDesignedCD::freeSpace()
{
    QFETCH(char, sep);
    QFETCH(qint64, capacityMb);
    QFETCH(QByteArrayList, sizes);
    QFETCH(bool, isNumber);
    QFETCH(QByteArray, shown);
    std::vector<CDRow> rows;
    int n = 0;
    for (const QByteArray& s : sizes)
        rows.push_back(row("S" + QByteArray::number(++n), "T", s));
    // The capacity is scaled from megabytes to the fixed-point units of the sum. The optional is
    // empty when the free space could not be computed.
    const std::optional<qint64> free = FreeSpace(rows, capacityMb * kUnitsPerMb, sep).value();
    QCOMPARE(free.has_value(), isNumber);
    // Without a value there is nothing to format; the comparison above has already confirmed that
    // this was expected.
    if (free)
        QCOMPARE(decimalText(*free, sep), shown);
}

void TstDesignedCD::freeSpaceSaysWhy_data()
{
    QTest::addColumn<qint64>("capacityMb");
    QTest::addColumn<QByteArrayList>("sizes");
    QTest::addColumn<QByteArray>("badText");
    QTest::addColumn<QString>("message");
    // In units of 1/10000 MB this is 9223372036854775807, the top of the qint64 range, so adding
    // any positive size to it overflows.
    const QByteArray most = "922337203685477.5807"; // the largest size there is
    const QString outOfRange = QStringLiteral("The total size of the CD is out of range");
    // Two sizes are unreadable, and the first one, "abc", is the one reported.
    QTest::newRow("not a number") << qint64(675) << QByteArrayList{"1.0", "abc", "x"} << QByteArray("abc")
                                  << QStringLiteral("'abc' is not a valid number");
    // 1.0 plus the largest size already overflows at the second row. The text reported is that of
    // a size, not of the running sum.
    QTest::newRow("sum overflows") << qint64(675) << QByteArrayList{"1.0", most, most} << most << outOfRange;
    // An unreadable size outranks an overflow, even when the overflow comes earlier in the list.
    // The summing therefore cannot stop at the first overflow.
    QTest::newRow("not a number after an overflow")
        << qint64(675) << QByteArrayList{most, most, "abc"} << QByteArray("abc")
        << QStringLiteral("'abc' is not a valid number");
    // The sum fits by itself, so no single size is to blame and the bad text stays empty. The
    // capacity becomes -9e18 units, which still fits qint64; taking about 9.22e18 from it goes
    // below the minimum.
    QTest::newRow("capacity minus the sum overflows")
        << qint64(-900000000000000) << QByteArrayList{most} << QByteArray() << outOfRange;
}

void TstDesignedCD::freeSpaceSaysWhy()
{
    QFETCH(qint64, capacityMb);
    QFETCH(QByteArrayList, sizes);
    QFETCH(QByteArray, badText);
    QFETCH(QString, message);
    std::vector<CDRow> rows;
    for (const QByteArray& s : sizes)
        rows.push_back(row("S1", "T", s));
    const SizeAmount free = FreeSpace(rows, capacityMb * kUnitsPerMb, '.');
    QVERIFY(!free.ok());
    QCOMPARE(free.badText, badText);
    QCOMPARE(free.message(), message);
}

void TstDesignedCD::findRowById()
{
    // The IDs are chosen to catch loose matching: S12 is a prefix of S120, which stands before it,
    // and M12 has the same digits under another letter.
    const std::vector<CDRow> rows = parseRows({"S120:a", "S12:b", "M12:c"});
    QCOMPARE(FindRowByID(rows, "S12"), 1);
    QCOMPARE(FindRowByID(rows, "M12"), 2);
    // The lookup is exact. Another letter case or a mere prefix finds nothing, and a miss, like an
    // empty list, gives -1.
    QCOMPARE(FindRowByID(rows, "s12"), -1);
    QCOMPARE(FindRowByID(rows, "S1"), -1);
    QCOMPARE(FindRowByID({}, "S12"), -1);
    QVERIFY(IsOnCD(rows, "S120"));
    QVERIFY(!IsOnCD(rows, "M120"));
}

void TstDesignedCD::compareRows_data()
{
    QTest::addColumn<Comparison>("cmp");
    QTest::addColumn<char>("sep");
    QTest::addColumn<QByteArray>("a"); // "id:title:size:cdname"
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("expected");

    // Titles compare by byte value, not by alphabet: 'Z' is 0x5A and 'a' is 0x61, so ZETA comes
    // first.
    QTest::newRow("title: upper case first")
        << Comparison::Title << '.' << QByteArray("S1:ZETA") << QByteArray("S2:alpha") << -1;
    QTest::newRow("title: equal") << Comparison::Title << '.' << QByteArray("S1:Doom") << QByteArray("S2:Doom") << 0;
    QTest::newRow("title: prefix first") << Comparison::Title << '.' << QByteArray("S1:Doom") << QByteArray("S2:Doom 2")
                                         << -1;
    // The bytes must be compared as unsigned. 0xE9 is 233, above 'z' at 122; read as a signed char
    // it would be -23 and sort first.
    QTest::newRow("title: 8-bit after ASCII")
        << Comparison::Title << '.' << QByteArray("S1:\xe9t\xe9") << QByteArray("S2:zoo") << 1;
    QTest::newRow("cd name") << Comparison::CDName << '.' << QByteArray("S1:a:1.0:CD10") << QByteArray("S2:b:1.0:CD09")
                             << 1;
    QTest::newRow("cd name: case") << Comparison::CDName << '.' << QByteArray("S1:a:1.0:cd1")
                                   << QByteArray("S2:b:1.0:CD1") << 1;
    // Sizes compare as numbers. As text "10.0" would come before "9.5", because '1' is below '9'.
    QTest::newRow("size: 9.5 before 10.0")
        << Comparison::Size << '.' << QByteArray("S1:a:10.0") << QByteArray("S2:b:9.5") << 1;
    QTest::newRow("size: comma") << Comparison::Size << ',' << QByteArray("S1:a:9,5") << QByteArray("S2:b:10,0") << -1;
    // Different spellings of one value are equal, so "10.0" and "10" give 0.
    QTest::newRow("size: equal values") << Comparison::Size << '.' << QByteArray("S1:a:10.0") << QByteArray("S2:b:10")
                                        << 0;
    QTest::newRow("size: negative") << Comparison::Size << '.' << QByteArray("S1:a:-1.0") << QByteArray("S2:b:0.5")
                                    << -1;
    // The digits of the code compare as a number: 9 is below 10, while as text "S10" would come
    // first.
    QTest::newRow("code ascending") << Comparison::CodeAscending << '.' << QByteArray("S9:a") << QByteArray("S10:b")
                                    << -1;
    QTest::newRow("code descending") << Comparison::CodeDescending << '.' << QByteArray("S9:a") << QByteArray("S10:b")
                                     << 1;
    // The letter takes no part in this comparison, though M12 and S12 are different IDs for
    // FindRowByID.
    QTest::newRow("code: kind ignored") << Comparison::CodeAscending << '.' << QByteArray("M12:a")
                                        << QByteArray("S12:b") << 0;
    QTest::newRow("code descending equal")
        << Comparison::CodeDescending << '.' << QByteArray("S7:a") << QByteArray("S7:b") << 0;
}

void TstDesignedCD::compareRows()
{
    QFETCH(Comparison, cmp);
    QFETCH(char, sep);
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, expected);
    const std::vector<CDRow> rows = parseRows({a, b});
    // The namespace is needed: inside the class the plain name finds the test slot instead of the
    // library function. The results must be exactly -1, 0 or 1, and swapping the rows must flip
    // the sign, as a sort relies on a consistent order.
    QCOMPARE(lorvo::compareRows(rows[0], rows[1], cmp, sep), expected);
    QCOMPARE(lorvo::compareRows(rows[1], rows[0], cmp, sep), -expected);
}

void TstDesignedCD::compareBySizeFailsOnText()
{
    const std::vector<CDRow> rows = parseRows({"S1:a:abc", "S2:b:1.0"});
    // The unreadable size is tried on either side, so neither operand may be skipped while
    // converting.
    QVERIFY_THROWS_EXCEPTION(ConversionError, lorvo::compareRows(rows[0], rows[1], Comparison::Size, '.'));
    QVERIFY_THROWS_EXCEPTION(ConversionError, lorvo::compareRows(rows[1], rows[0], Comparison::Size, '.'));
    // The other comparisons never read the size.
    QCOMPARE(lorvo::compareRows(rows[0], rows[1], Comparison::Title, '.'), -1);
}

void TstDesignedCD::sortRows_data()
{
    QTest::addColumn<Comparison>("cmp");
    QTest::addColumn<char>("sep");
    QTest::addColumn<QByteArrayList>("rows");
    QTest::addColumn<QByteArrayList>("expected"); // ids in the sorted order

    // S9 and S8 share title, size and CD name, so the cases sorting by those also show that equal
    // rows keep their given order, S9 before S8.
    const QByteArrayList mixed{"S10:alpha:10.0:CDB", "S9:ZETA:9.5:CDA", "S11:Beta:700.0:CDC", "S8:ZETA:9.5:CDA"};
    QTest::newRow("title") << Comparison::Title << '.' << mixed << QByteArrayList{"S11", "S9", "S8", "S10"};
    QTest::newRow("size") << Comparison::Size << '.' << mixed << QByteArrayList{"S9", "S8", "S10", "S11"};
    QTest::newRow("cd name") << Comparison::CDName << '.' << mixed << QByteArrayList{"S9", "S8", "S10", "S11"};
    QTest::newRow("code ascending") << Comparison::CodeAscending << '.' << mixed
                                    << QByteArrayList{"S8", "S9", "S10", "S11"};
    QTest::newRow("code descending") << Comparison::CodeDescending << '.' << mixed
                                     << QByteArrayList{"S11", "S10", "S9", "S8"};
    QTest::newRow("size comma") << Comparison::Size << ','
                                << QByteArrayList{"S1:a:10,0", "S2:b:9,5", "S3:c:9,25", "S4:d:100,0"}
                                << QByteArrayList{"S3", "S2", "S1", "S4"};
    // S3, S1 and S4 all have size 5.0 and keep that order behind S2. An unstable sort, or one
    // breaking ties by ID, would fail here.
    QTest::newRow("equal sizes keep order")
        << Comparison::Size << '.' << QByteArrayList{"S3:c:5.0", "S1:a:5.0", "S2:b:1.0", "S4:d:5.0"}
        << QByteArrayList{"S2", "S3", "S1", "S4"};
    // Comparison::None still orders the rows by title. The titles differ in their first capital
    // letter, so the case does not depend on how a locale ranks upper and lower case.
    QTest::newRow("locale collation, same letters")
        << Comparison::None << '.' << QByteArrayList{"S1:Charlie", "S2:Alpha", "S3:Bravo"}
        << QByteArrayList{"S2", "S3", "S1"};
}

void TstDesignedCD::sortRows()
{
    QFETCH(Comparison, cmp);
    QFETCH(char, sep);
    QFETCH(QByteArrayList, rows);
    QFETCH(QByteArrayList, expected);
    DesignedCD cd;
    cd.rows = parseRows(rows);
    // The returned optional holds an error text, so an empty one means the sort went through.
    QVERIFY(!lorvo::sortRows(cd, cmp, sep));
    QCOMPARE(ids(cd.rows), expected);
    QCOMPARE(cd.comparison, cmp);
    // Sorting again by the same comparison gives the same order.
    QVERIFY(!lorvo::sortRows(cd, cmp, sep));
    QCOMPARE(ids(cd.rows), expected);
}

void TstDesignedCD::sortFailureChangesNothing()
{
    DesignedCD cd;
    cd.rows = parseRows({"S2:b:2.0", "S1:a:oops", "S3:c:1.0"});
    // The title sort ignores the bad size and puts the CD in a known state: order S1, S2, S3 and
    // comparison Title. Both must survive the failed sort by size below.
    QVERIFY(!lorvo::sortRows(cd, Comparison::Title, '.'));
    const std::optional<QString> error = lorvo::sortRows(cd, Comparison::Size, '.');
    QVERIFY(error.has_value());
    QVERIFY2(error->contains("oops"), qPrintable(*error));
    QCOMPARE(ids(cd.rows), QByteArrayList({"S1", "S2", "S3"}));
    QCOMPARE(cd.comparison, Comparison::Title);
}

void TstDesignedCD::insertRowKeepsOrder_data()
{
    QTest::addColumn<Comparison>("cmp");
    QTest::addColumn<QByteArrayList>("inserted"); // in this order, onto an empty list
    QTest::addColumn<QByteArrayList>("expected");
    QTest::addColumn<QList<int>>("positions"); // index returned for each insert

    // A new row goes behind the rows equal to it. After 10.0, 9.5 and 12.0 the order is S2, S1,
    // S3; S4 with 9.5 lands behind S2 at 1, then S5 with 10 behind S1 at 3.
    QTest::newRow("size, equal rows in insertion order")
        << Comparison::Size << QByteArrayList{"S1:a:10.0", "S2:b:9.5", "S3:c:12.0", "S4:d:9.5", "S5:e:10"}
        << QByteArrayList{"S2", "S4", "S1", "S5", "S3"} << QList<int>{0, 0, 2, 1, 3};
    QTest::newRow("title") << Comparison::Title << QByteArrayList{"S1:alpha", "S2:ZETA", "S3:alpha", "S4:beta"}
                           << QByteArrayList{"S2", "S1", "S3", "S4"} << QList<int>{0, 0, 2, 3};
    // Code 7 of S7 equals that of M7, so S7 goes behind it at index 1 and pushes S6 and S5 down.
    QTest::newRow("code descending") << Comparison::CodeDescending << QByteArrayList{"S5:a", "M7:b", "S6:c", "S7:d"}
                                     << QByteArrayList{"M7", "S7", "S6", "S5"} << QList<int>{0, 0, 1, 1};
}

void TstDesignedCD::insertRowKeepsOrder()
{
    QFETCH(Comparison, cmp);
    QFETCH(QByteArrayList, inserted);
    QFETCH(QByteArrayList, expected);
    QFETCH(QList<int>, positions);
    DesignedCD cd;
    cd.comparison = cmp;
    QList<int> got;
    // The temporary list lives until the loop ends, so its rows can be bound by reference and
    // moved out.
    for (CDRow& r : parseRows(inserted))
        got << insertRow(cd, std::move(r), '.');
    QCOMPARE(ids(cd.rows), expected);
    QCOMPARE(got, positions);
}

void TstDesignedCD::insertRowWithBadSizeAppends()
{
    DesignedCD cd;
    cd.comparison = Comparison::Size;
    insertRow(cd, row("S1", "a", "5.0"), '.');
    insertRow(cd, row("S2", "b", "1.0"), '.');
    // A size that cannot be read has no sorted place. The row is still kept, at the end, and the
    // call returns its index instead of throwing.
    QCOMPARE(insertRow(cd, row("S3", "c", "junk"), '.'), 2);
    QCOMPARE(ids(cd.rows), QByteArrayList({"S2", "S1", "S3"}));
}

void TstDesignedCD::clearCDKeepsCapacityAndComparison()
{
    // The live count covers every tree in the process, so it is taken before this CD exists and
    // compared as a difference.
    const int start = TCDStructure::liveCount();
    DesignedCD cd;
    cd.cdCapacity = 675;
    cd.comparison = Comparison::Size;
    cd.cdLabel = "BACKUP";
    cd.cdFileName = "/tmp/backup.lrv";
    cd.tree.CreateRoot("BACKUP");
    // Drawing a number moves the directory counter off zero; otherwise the check for 0 after
    // clearing would prove nothing.
    CDNode* d = cd.tree.addChild(cd.tree.root(), "Games", "D" + QByteArray::number(cd.tree.nextDirectoryNumber()));
    cd.tree.addChild(d, "Doom", "S12");
    cd.rows = parseRows({"S12:Doom"});

    // Clearing drops the rows, the file name and the old nodes, and leaves one new root with the
    // given label. The count of start + 1 shows that the old nodes were really freed.
    clearCD(cd, "Untitled2");
    QVERIFY(cd.rows.empty());
    QCOMPARE(cd.cdLabel, QByteArray("Untitled2"));
    QVERIFY(cd.cdFileName.isEmpty());
    QCOMPARE(cd.tree.root()->text, QByteArray("Untitled2"));
    QVERIFY(cd.tree.root()->children().empty());
    QCOMPARE(cd.tree.directoryCounter(), 0);
    QCOMPARE(TCDStructure::liveCount(), start + 1);
    QCOMPARE(cd.cdCapacity, 675);
    QCOMPARE(cd.comparison, Comparison::Size);
}

// Runs the tests with no GUI application. The moc file is included below because a Q_OBJECT class
// defined in a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TstDesignedCD)
#include "tst_designedcd.moc"
