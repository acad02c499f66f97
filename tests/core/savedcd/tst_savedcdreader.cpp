/*
 * Checks how the text of a saved CD becomes a DesignedCD: single lines are split, whole files are
 * opened, and written CDs are read back. Most tests give openSavedCD a CD that already holds
 * something, then compare rows and tree as lines of text, or take a snapshot before and after to
 * show that a refused file changed nothing. The random test takes the steps singly: write, parse,
 * check against the catalogue, apply. initTestCase has to run first, since it builds the two
 * catalogues that the tests share.
 */
#include "core/cds/editrules.h"
#include "core/savedcd/savedcdreader.h"
#include "core/savedcd/savedcdtext.h"
#include "core/savedcd/savedcdwriter.h"
#include "core/text/numbers.h"
#include "tests/support/core/fixture.h"
#include "tests/support/core/savedcdexample.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace lorvo;
using namespace lorvo::test;

namespace {

// Ends the run with qFatal on failure, since the QVERIFY macros return without a value and cannot
// be used in a function that has one. Tests that need two files at once in a folder must give them
// different names, or the second replaces the first.
QString writeTemp(const QTemporaryDir& dir, const QByteArray& bytes, const QString& name = "cd.lrv")
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A CD that holds something else before every load.
void makePrevious(DesignedCD& cd, Comparison comparison = Comparison::Title)
{
    // The label, capacity and order differ from those a test expects after loading, or are
    // expected to stay, so it shows which values came from the file.
    cd.cdLabel = "OLD";
    cd.cdCapacity = 700;
    cd.cdFileName = "/somewhere/old.lrv";
    cd.comparison = comparison;
    cd.rows = {CDRow{"Old Title", "1.0", "CDX", "S999"}};
    // The reset has to come before the children are added, as they hang on the root it leaves.
    cd.tree.ResetTree(cd.cdLabel);
    CDNode* dir = cd.tree.addChild(cd.tree.root(), "Old Dir", "D" + QByteArray::number(cd.tree.nextDirectoryNumber()));
    cd.tree.addChild(dir, "Old Title", "S999");
}

// The separator between the rows and the totals. The count matters: wrongFormat_data shows that a
// line of 80 does not do.
const QByteArray kHyphens(81, '-');
// 1 + 79 + 1 characters, as wide as the hyphen line. It stands between the capacity and the
// structure.
const QByteArray kBannerLine = '#' + QByteArray(79, '*') + '#';

} // namespace

// Qt Test runs the slots in the order of their declaration and calls a slot ending in _data before
// the test of that name to fill its rows. The order of the definitions further down does not
// matter.
class TestSavedCDReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void splitRowLine_data();
    void splitRowLine();
    void splitNodeLine_data();
    void splitNodeLine();
    void exampleReadsBack_data();
    void exampleReadsBack();
    void roundTripAcrossSeparators_data();
    void roundTripAcrossSeparators();
    void lfOnlyReadsTheSame();
    void captionWithStarRoundTrips();
    void wrongFormat_data();
    void wrongFormat();
    void damagedFileChangesNothing_data();
    void damagedFileChangesNothing();
    void unreadableFile();
    void catalogueFiles();
    void noRowLines();
    void emptyStructure();
    void titlesGoneFromCatalogue();
    void fieldsBeyondTheirColumns();
    void trailingEmptyLinesIgnored_data();
    void trailingEmptyLinesIgnored();
    void sizeColumnForms_data();
    void sizeColumnForms();
    void nestingDepth_data();
    void nestingDepth();
    void skipMessagesBounded_data();
    void skipMessagesBounded();
    void writtenCDsReadBack_data();
    void writtenCDsReadBack();
    void oversizeFileIsNoSavedCD();
    void codeSpellingKept_data();
    void codeSpellingKept();

private:
    // A fixture stands before the catalogue that reads its folder, so it is destroyed after it.
    // The catalogues are pointers because they can be made only once the fixture has been written.
    CatalogueFixture m_fixture;
    std::unique_ptr<Catalogue> m_catalogue;
    CatalogueFixture m_readBackFixture; // software and melody codes 1..60
    std::unique_ptr<Catalogue> m_readBackCatalogue;
};

void TestSavedCDReader::initTestCase()
{
    // Sizes are in units of 1/10000 megabyte: 6500000 is the 650.0 of the example file, 125000 is
    // 12.5 and 32500 is 3.25. Codes 3 and 44 are neighbours that the example does not use. S99 and
    // M46 must stay absent, because titlesGoneFromCatalogue counts on it.
    m_fixture.addCategory(1, "Software")
        .addSoftware(3, "Other", 10000, "CD009", 1)
        .addSoftware(7, "Big Suite", 6500000, "CD001", 1)
        .addSoftware(12, "Alpha Tools", 125000, "CD002", 1)
        .addMelody(44, 7, "Other Song", 10000)
        .addMelody(45, 7, "Song", 32500);
    QVERIFY(m_fixture.write());
    m_catalogue = std::make_unique<Catalogue>(m_fixture.folder());

    m_readBackFixture.addCategory(1, "Software");
    // writtenCDsReadBack uses codes up to 39, so raising its number of titles above 60 would need
    // more codes here.
    for (qint32 code = 1; code <= 60; ++code)
        m_readBackFixture.addSoftware(code, "T", 10000, "CD", 1).addMelody(code, 1, "M", 10000);
    QVERIFY(m_readBackFixture.write());
    m_readBackCatalogue = std::make_unique<Catalogue>(m_readBackFixture.folder());
}

// A row line has an ID 11 wide, a CD name 7 wide, a size 8 wide and then the title, with " | "
// between them. The columns thus start at 0, 14, 24 and 35.
void TestSavedCDReader::splitRowLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("cdName");
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("example") << QByteArray("S12         | CD002   |     12.5 | Alpha Tools") << QByteArray("S12")
                             << QByteArray("CD002") << QByteArray("12.5") << QByteArray("Alpha Tools");
    // Blanks, tabs and the byte 0x01 go from the ends of a field, but 0x7f stays, and with it the
    // blank before it. The decimal comma is left alone at this stage.
    QTest::newRow("blanks and control characters trimmed")
        << QByteArray("S12\t        | CD002\x01  |  12,5\t  |   Alpha Tools \x7f\t") << QByteArray("S12")
        << QByteArray("CD002") << QByteArray("12,5") << QByteArray("Alpha Tools \x7f");
    // 73 letters come in and the last three, bcd, are dropped.
    QTest::newRow("title cut to 70") << "M1          | C       |      1.0 | " + QByteArray(70, 'a') + "bcd"
                                     << QByteArray("M1") << QByteArray("C") << QByteArray("1.0") << QByteArray(70, 'a');
    // A line that ends early is no error here. The columns it does not reach come out empty.
    QTest::newRow("short line") << QByteArray("S1          | CD") << QByteArray("S1") << QByteArray("CD")
                                << QByteArray() << QByteArray();
}

void TestSavedCDReader::splitRowLine()
{
    QFETCH(QByteArray, line);
    const CDRow row = SplitRowLine(line);
    QTEST(row.id, "id");
    QTEST(row.cdName, "cdName");
    QTEST(row.sizeText, "size");
    QTEST(row.title, "title");
}

// The ID ends at the first star and the parent begins after the last one, so the caption may hold
// stars itself: D1*a*b**3 gives D1, a*b* and 3.
void TestSavedCDReader::splitNodeLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<QByteArray>("parent");
    QTest::newRow("plain") << QByteArray("S12*Alpha Tools*2") << true << QByteArray("S12") << QByteArray("Alpha Tools")
                           << QByteArray("2");
    QTest::newRow("caption with stars") << QByteArray("D1*a*b**3") << true << QByteArray("D1") << QByteArray("a*b*")
                                        << QByteArray("3");
    // Two stars side by side are enough, with an empty caption between them.
    QTest::newRow("empty caption") << QByteArray("D1**0") << true << QByteArray("D1") << QByteArray()
                                   << QByteArray("0");
    // With a single star the first and the last are the same, so there is no caption to take and
    // the line is refused.
    QTest::newRow("one star") << QByteArray("D1*Tools") << false << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("no star") << QByteArray() << false << QByteArray() << QByteArray() << QByteArray();
}

void TestSavedCDReader::splitNodeLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    const std::optional<NodeLineParts> parts = SplitNodeLine(line);
    QCOMPARE(parts.has_value(), valid);
    // The rows that expect a refusal end here, because there are no parts to look at.
    if (!parts)
        return;
    QTEST(parts->id, "id");
    QTEST(parts->caption, "caption");
    QTEST(parts->parentText, "parent");
}

void TestSavedCDReader::exampleReadsBack_data()
{
    QTest::addColumn<char>("sep");
    QTest::addColumn<int>("comparison");
    QTest::addColumn<QList<QByteArray>>("rows");
    // Rows are written as ID, CD name, size and title. The expected order is that of the
    // comparison the CD had before loading, not that of the file.
    QTest::newRow("point, by title") << '.' << int(Comparison::Title)
                                     << QList<QByteArray>{"S12|CD002|12.5|Alpha Tools", "S7|CD001|650.0|Big Suite",
                                                          "M45|CD003|3.25|Song"};
    // The file holds points. The sizes are shown with the separator that was asked for.
    QTest::newRow("comma, by title") << ',' << int(Comparison::Title)
                                     << QList<QByteArray>{"S12|CD002|12,5|Alpha Tools", "S7|CD001|650,0|Big Suite",
                                                          "M45|CD003|3,25|Song"};
    // Sorted as numbers: 3.25, 12.5, 650.0. As text, 12.5 would come first.
    QTest::newRow("point, by size") << '.' << int(Comparison::Size)
                                    << QList<QByteArray>{"M45|CD003|3.25|Song", "S12|CD002|12.5|Alpha Tools",
                                                         "S7|CD001|650.0|Big Suite"};
}

void TestSavedCDReader::exampleReadsBack()
{
    QFETCH(char, sep);
    QFETCH(int, comparison);
    QFETCH(QList<QByteArray>, rows);
    QTemporaryDir dir;
    DesignedCD cd;
    // The order is set before loading because the load has to keep it and sort the new rows by it.
    makePrevious(cd, Comparison(comparison));

    const OpenResult result = openSavedCD(cd, writeTemp(dir, exampleFile()), *m_catalogue, sep);
    QCOMPARE(result.status, OpenResult::Loaded);
    QVERIFY(result.error.isEmpty());
    QVERIFY(result.cd.messages().isEmpty());
    QCOMPARE(result.cd.client, QByteArray("No Name"));
    QCOMPARE(rowLines(cd.rows), rows);
    QCOMPARE(cd.comparison, Comparison(comparison));
    // A tree line is ID, caption and the parent's place in the tree, counted from the root as 0
    // and with -1 for the root itself. S12 and M45 name 2, which is D1.
    QCOMPARE(treeLines(cd.tree),
             (QList<QByteArray>{"R*MYCD01*-1", "S7*Big Suite*0", "D1*Tools*0", "S12*Alpha Tools*2", "M45*Song*2"}));
    // The counter is 0 after a load, although makePrevious took a number and the loaded tree has a
    // directory D1.
    QCOMPARE(cd.tree.directoryCounter(), 0);
    QCOMPARE(cd.cdLabel, QByteArray("MYCD01"));
    QCOMPARE(cd.cdCapacity, 650);
    QCOMPARE(cd.cdFileName, QStringLiteral("/somewhere/old.lrv")); // the window's to set
}

void TestSavedCDReader::roundTripAcrossSeparators_data()
{
    // The separator used for writing and the one used for reading are chosen apart, as when two
    // users with different settings share a file.
    QTest::addColumn<char>("writeSep");
    QTest::addColumn<char>("readSep");
    QTest::newRow("point to point") << '.' << '.';
    QTest::newRow("point to comma") << '.' << ',';
    QTest::newRow("comma to point") << ',' << '.';
}

void TestSavedCDReader::roundTripAcrossSeparators()
{
    QFETCH(char, writeSep);
    QFETCH(char, readSep);
    QTemporaryDir dir;
    DesignedCD saved;
    makeExample(saved, writeSep);
    // Neither the 650 of the example nor the 700 of makePrevious, so the value can only have come
    // through the file.
    saved.cdCapacity = 675;
    const QString path = dir.filePath("cd.lrv");
    QVERIFY(saveCD(saved, "Client X", path, kExampleDate, writeSep).ok());

    DesignedCD loaded;
    makePrevious(loaded);
    const OpenResult result = openSavedCD(loaded, path, *m_catalogue, readSep);
    QCOMPARE(result.status, OpenResult::Loaded);
    QCOMPARE(result.cd.client, QByteArray("Client X"));
    QCOMPARE(loaded.cdCapacity, 675);
    QCOMPARE(loaded.cdLabel, saved.cdLabel);
    QCOMPARE(treeLines(loaded.tree), treeLines(saved.tree));
    // The saved rows with the writer's separator exchanged for the reader's. The exchange covers
    // the whole line, so a title with a point or comma in it would need another way.
    QList<QByteArray> expectedRows = rowLines(saved.rows);
    for (QByteArray& row : expectedRows)
        row.replace(writeSep, readSep);
    QCOMPARE(rowLines(loaded.rows), expectedRows);
}

// Loads the same content with both kinds of line end and compares everything that snapshot covers,
// instead of repeating the expected values.
void TestSavedCDReader::lfOnlyReadsTheSame()
{
    QTemporaryDir dir;
    QByteArray lf = exampleFile();
    lf.replace("\r\n", "\n");
    DesignedCD a, b;
    const OpenResult ra = openSavedCD(a, writeTemp(dir, exampleFile(), "crlf.lrv"), *m_catalogue, '.');
    const OpenResult rb = openSavedCD(b, writeTemp(dir, lf, "lf.lrv"), *m_catalogue, '.');
    QCOMPARE(ra.status, OpenResult::Loaded);
    QCOMPARE(rb.status, OpenResult::Loaded);
    QCOMPARE(rb.cd.client, ra.cd.client);
    QCOMPARE(snapshot(b), snapshot(a));
    // Two CDs that both came out empty would also be equal, so the rows are counted as well.
    QCOMPARE(b.rows.size(), std::size_t(3));
}

void TestSavedCDReader::captionWithStarRoundTrips()
{
    QTemporaryDir dir;
    DesignedCD saved;
    makeExample(saved, '.');
    // Only the tree is replaced. The rows stay, and the new tree names the same three titles.
    saved.tree.ResetTree(saved.cdLabel);
    // A caption that ends in a star and, below, one that begins with a star put two stars next to
    // each other: D1*A*B**0 and D2**C*1. They read back only if the first and last star of the
    // line are the borders.
    CDNode* d = saved.tree.addChild(saved.tree.root(), "A*B*", "D1");
    CDNode* inner = saved.tree.addChild(d, "*C", "D2");
    saved.tree.addChild(inner, "Big*Suite", "S7");
    saved.tree.addChild(d, "Alpha Tools", "S12");
    saved.tree.addChild(saved.tree.root(), "Song", "M45");
    const QString path = dir.filePath("stars.lrv");
    QVERIFY(saveCD(saved, "No Name", path, kExampleDate, '.').ok());

    DesignedCD loaded;
    makePrevious(loaded);
    QCOMPARE(openSavedCD(loaded, path, *m_catalogue, '.').status, OpenResult::Loaded);
    QCOMPARE(treeLines(loaded.tree), treeLines(saved.tree));
}

// These files are taken for something other than a saved CD, which is a different result from a
// damaged one. The first line must match byte for byte: a blank at either end, other case or a
// byte-order mark is enough to fail.
void TestSavedCDReader::wrongFormat_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray example = exampleFile();
    QTest::newRow("empty file") << QByteArray();
    // The replacement works on a copy, because replace changes the array it is called on and the
    // rows below need the example unchanged.
    QTest::newRow("trailing blank on line 1") << QByteArray(example).replace("higher\r\n", "higher \r\n");
    QTest::newRow("leading blank on line 1") << " " + example;
    QTest::newRow("other case") << QByteArray(example).replace("Lorvo", "LORVO");
    QTest::newRow("byte-order mark") << "\xef\xbb\xbf" + example;
    // The first line is right here, but a file without the separator after its rows is still not
    // recognized.
    QTest::newRow("no line of 81 hyphens") << QByteArray(example).replace(kHyphens + "\r\n", "");
    QTest::newRow("80 hyphens only") << QByteArray(example).replace(kHyphens, QByteArray(80, '-'));
    QTest::newRow("signature alone") << QByteArray("Lorvo Professional 2.20 or higher");
    QTest::newRow("other text file") << QByteArray("hello\r\nworld\r\n");
}

void TestSavedCDReader::wrongFormat()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    DesignedCD cd;
    makePrevious(cd);
    const QList<QByteArray> before = snapshot(cd);
    const OpenResult result = openSavedCD(cd, writeTemp(dir, file), *m_catalogue, '.');
    QCOMPARE(result.status, OpenResult::WrongFormat);
    QCOMPARE(snapshot(cd), before);
    // The parser alone comes to the same verdict, without a catalogue or a CD.
    QCOMPARE(parseSavedCD(file).status, ParseResult::WrongFormat);
}

void TestSavedCDReader::damagedFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("mentions");
    const QByteArray example = exampleFile();
    // Replaces all matches in a copy of the example. If a text is not found, the example stays
    // whole and loads, so damagedFileChangesNothing fails on the status.
    const auto replaced = [&example](const QByteArray& from, const QByteArray& to) {
        QByteArray out = example;
        out.replace(from, to);
        return out;
    };
    // The line end in the search text picks the capacity. The same number in the size column of
    // Big Suite is followed by " |".
    QTest::newRow("capacity not a number") << replaced("   650.0\r\n", "   6x0.0\r\n") << "6x0";
    // The line stops before the column where the number stands.
    QTest::newRow("capacity line too short") << replaced("Capacity                   650.0", "Capacity1") << "Line 11";
    QTest::newRow("capacity line empty") << replaced("Capacity                   650.0", "") << "Line 11";
    QTest::newRow("parent index not a number") << replaced("M45*Song*2", "M45*Song*2x") << "2x";
    // The nodes count from the root as 0: S7 is 1, D1 is 2, S12 is 3 and M45 is 4. A parent has to
    // be a container with a lower number than the node itself, which this row and the next four
    // break in different ways.
    QTest::newRow("parent index names no node") << replaced("M45*Song*2", "M45*Song*9") << "9";
    QTest::newRow("parent index names a later node") << replaced("D1*Tools*0", "D1*Tools*3") << "Line 15";
    QTest::newRow("parent index names itself") << replaced("D1*Tools*0", "D1*Tools*2") << "Line 15";
    QTest::newRow("negative parent index") << replaced("M45*Song*2", "M45*Song*-1") << "-1";
    QTest::newRow("parent index names a title") << replaced("M45*Song*2", "M45*Song*1") << "Line 17";
    QTest::newRow("node line without stars") << example + "Tools\r\n"
                                             << "Line 18";
    QTest::newRow("blank line between node lines") << replaced("D1*Tools*0\r\n", "\r\nD1*Tools*0\r\n") << "Line 15";
    QTest::newRow("node code not a number") << replaced("S7*Big Suite*0", "S7a*Big Suite*0") << "S7a";
    QTest::newRow("row code not a number") << replaced("S7          |", "S7a         |") << "S7a";
    // The replacement is as wide as the original, so the columns stay in place and only the number
    // is at fault.
    QTest::newRow("size not a number") << replaced("   650.0 | Big", "  6.50.0 | Big") << "6.50.0";
    // Node 1 is a title left out; nothing may hang under it.
    QTest::newRow("parent index names a title left out")
        << replaced("S7 ", "S99").replace("S7*Big Suite*0", "S99*Big Suite*0").replace("D1*Tools*0", "D1*Tools*1")
        << "Line 15";
}

void TestSavedCDReader::damagedFileChangesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    DesignedCD cd;
    makePrevious(cd);
    // Taken before the attempt. A difference afterwards would mean that something was applied
    // before the whole file had been checked.
    const QList<QByteArray> before = snapshot(cd);
    const OpenResult result = openSavedCD(cd, writeTemp(dir, file), *m_catalogue, '.');
    QCOMPARE(result.status, OpenResult::Error);
    QVERIFY2(result.error.contains(mentions), qPrintable(result.error));
    QCOMPARE(snapshot(cd), before);
}

void TestSavedCDReader::unreadableFile()
{
    QTemporaryDir dir;
    DesignedCD cd;
    makePrevious(cd);
    const QList<QByteArray> before = snapshot(cd);
    const QString missing = dir.filePath("missing.lrv");
    OpenResult result = openSavedCD(cd, missing, *m_catalogue, '.');
    QCOMPARE(result.status, OpenResult::Error);
    // The message shows the path as the platform writes it, with backslashes on Windows, so the
    // expected text has to be converted too.
    QVERIFY2(result.error.contains(QDir::toNativeSeparators(missing)), qPrintable(result.error));
    QCOMPARE(snapshot(cd), before);

    // A path that exists but cannot be read as a file is an Error as well, not a wrong format.
    result = openSavedCD(cd, dir.path(), *m_catalogue, '.'); // a folder
    QCOMPARE(result.status, OpenResult::Error);
    QCOMPARE(snapshot(cd), before);
}

void TestSavedCDReader::catalogueFiles()
{
    QTemporaryDir dir;
    const QString path = writeTemp(dir, exampleFile());
    DesignedCD cd;
    makePrevious(cd);
    const QList<QByteArray> before = snapshot(cd);

    // Main.scl is needed for the S ids.
    CatalogueFixture noMain;
    // The catalogue has the melody but no Main.scl, and the example needs that file for S7 and
    // S12. The message must name the missing file.
    noMain.addMelody(45, 7, "Song", 32500).omitFile("Main.scl");
    QVERIFY(noMain.write());
    const OpenResult result = openSavedCD(cd, path, Catalogue(noMain.folder()), '.');
    QCOMPARE(result.status, OpenResult::Error);
    QVERIFY2(result.error.contains("Main.scl"), qPrintable(result.error));
    QCOMPARE(snapshot(cd), before);

    // Melody.scl is not opened for a file without melodies.
    CatalogueFixture noMelodies;
    noMelodies.addSoftware(7, "Big Suite", 6500000, "CD001", 1).omitFile("Melody.scl");
    QVERIFY(noMelodies.write());
    // Takes out M45 because it is a melody, and S12 because this small catalogue has only S7. What
    // remains is S7 and an empty directory, whose parent is still the root.
    QByteArray softwareOnly = exampleFile();
    softwareOnly.replace("M45         | CD003   |     3.25 | Song\r\n", "").replace("M45*Song*2\r\n", "");
    softwareOnly.replace("S12         | CD002   |     12.5 | Alpha Tools\r\n", "").replace("S12*Alpha Tools*2\r\n", "");
    // Loading succeeds although Melody.scl is missing, since no ID in the file asks for it.
    const OpenResult loaded =
        openSavedCD(cd, writeTemp(dir, softwareOnly, "software.lrv"), Catalogue(noMelodies.folder()), '.');
    QCOMPARE(loaded.status, OpenResult::Loaded);
    QCOMPARE(rowLines(cd.rows), QList<QByteArray>{"S7|CD001|650.0|Big Suite"});
}

void TestSavedCDReader::noRowLines()
{
    QTemporaryDir dir;
    // The hyphen line follows the column headings directly. The capacity is written with a comma
    // while the reader is given a point, so either separator has to be understood.
    const QByteArray file = joinLines({"Lorvo Professional 2.20 or higher", "Date (D/M/Y) = 05/03/2004",
                                       "Client = No Name", "Label = EMPTY", "ID          | CD Name | Size(Mb) | Title",
                                       kHyphens, "Total                        0.0", "Capacity                   675,0",
                                       kBannerLine, "Structure Information:", "D1*Tools*0", "D2*Sub*1"});
    DesignedCD cd;
    makePrevious(cd);
    const OpenResult result = openSavedCD(cd, writeTemp(dir, file), *m_catalogue, '.');
    QCOMPARE(result.status, OpenResult::Loaded);
    QVERIFY(cd.rows.empty());
    QCOMPARE(cd.cdCapacity, 675);
    QCOMPARE(treeLines(cd.tree), (QList<QByteArray>{"R*EMPTY*-1", "D1*Tools*0", "D2*Sub*1"}));
}

void TestSavedCDReader::emptyStructure()
{
    QTemporaryDir dir;
    QByteArray file = exampleFile();
    // Cuts right behind the line end of the heading, so the section is there but has no nodes.
    file.truncate(file.indexOf("Structure Information:\r\n") + int(strlen("Structure Information:\r\n")));
    DesignedCD cd;
    makePrevious(cd);
    const OpenResult result = openSavedCD(cd, writeTemp(dir, file), *m_catalogue, '.');
    QCOMPARE(result.status, OpenResult::Loaded);
    // The rows do not depend on the tree: all three load although no node names them.
    QCOMPARE(cd.rows.size(), std::size_t(3));
    QCOMPARE(treeLines(cd.tree), QList<QByteArray>{"R*MYCD01*-1"});
}

// Parent indices in the file count the lines of missing titles too, so they have to be translated
// while the tree is built. S7 names 4, which is D2. With S99 and M46 left out D2 becomes node 2,
// and D1 moves from 2 to 1.
void TestSavedCDReader::titlesGoneFromCatalogue()
{
    // Node lines: 1 S99 (gone), 2 D1, 3 M46 (gone), 4 D2 under 2, 5 S7 under 4.
    const QByteArray file = joinLines(
        {"Lorvo Professional 2.20 or higher", "Date (D/M/Y) = 05/03/2004", "Client = No Name", "Label = GONE",
         "ID          | CD Name | Size(Mb) | Title", "S99         | CD001   |      1.0 | Gone A",
         "S7          | CD002   |    650.0 | Big Suite", "M46         | CD003   |      2.0 | Gone B", kHyphens,
         "Total                      653.0", "Capacity                   650.0", kBannerLine,
         "Structure Information:", "S99*Gone A*0", "D1*Tools*0", "M46*Gone B*2", "D2*Sub*2", "S7*Big Suite*4"});
    QTemporaryDir dir;
    DesignedCD cd;
    makePrevious(cd);
    const OpenResult result = openSavedCD(cd, writeTemp(dir, file), *m_catalogue, '.');
    QCOMPARE(result.status, OpenResult::Loaded);
    QCOMPARE(result.cd.messages(),
             (QList<QByteArray>{"\"Gone A\" will be skipped, because doesn't exist in the actual database !!!",
                                "\"Gone B\" will be skipped, because doesn't exist in the actual database !!!"}));
    // These are the node numbers of the file, with the root as 0, and not places in the tree that
    // results.
    QCOMPARE(result.cd.skipList, (QList<int>{1, 3}));
    QCOMPARE(rowLines(cd.rows), QList<QByteArray>{"S7|CD002|650.0|Big Suite"});
    QCOMPARE(treeLines(cd.tree), (QList<QByteArray>{"R*GONE*-1", "D1*Tools*0", "D2*Sub*1", "S7*Big Suite*2"}));
}

void TestSavedCDReader::fieldsBeyondTheirColumns()
{
    QByteArray file = exampleFile();
    // 40 letters, of which the 30 that are c must remain. Using a second letter shows where the
    // cut falls.
    file.replace("Client = No Name\r\n", "Client = " + QByteArray(30, 'c') + QByteArray(10, 'd') + "\r\n");
    file.replace("Label = MYCD01\r\n", "Label = ABCDEFGHIJKLMN\r\n");
    file.replace("| Big Suite\r\n", "| " + QByteArray(70, 'B') + "igger\r\n");
    // The number is right-aligned in 8 places, the last two of which are for the separator and one
    // decimal. Here the digits run into them, and the first six places, 100000, are what is read.
    file.replace("Capacity                   650.0", "Capacity                1000000.");
    QTemporaryDir dir;
    DesignedCD cd;
    makePrevious(cd);
    const OpenResult result = openSavedCD(cd, writeTemp(dir, file), *m_catalogue, '.');
    QCOMPARE(result.status, OpenResult::Loaded);
    QCOMPARE(result.cd.client, QByteArray(30, 'c'));
    QCOMPARE(cd.cdLabel, QByteArray("ABCDEFGHIJK"));
    // The root shows the label after the cut, not as it stands in the file.
    QCOMPARE(cd.tree.root()->text, QByteArray("ABCDEFGHIJK"));
    // Sorted by title, the long one stands between Alpha Tools and Song.
    QCOMPARE(cd.rows[1].title, QByteArray(70, 'B'));
    QCOMPARE(cd.cdCapacity, 100000);

    file = exampleFile();
    // One blank after the equals sign belongs to the field's name. The second is part of the
    // client and stays, as do the two in the middle, while those at the end go.
    file.replace("Client = No Name\r\n", "Client =  Two  Blanks   \r\n");
    const OpenResult trimmed = openSavedCD(cd, writeTemp(dir, file, "b.lrv"), *m_catalogue, '.');
    QCOMPARE(trimmed.cd.client, QByteArray(" Two  Blanks"));
}

void TestSavedCDReader::trailingEmptyLinesIgnored_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("one CR LF") << QByteArray("\r\n");
    QTest::newRow("three CR LF") << QByteArray("\r\n\r\n\r\n");
    QTest::newRow("two LF") << QByteArray("\n\n");
}

// Line ends at the end of the file must not count as node lines without stars, which would be an
// error.
void TestSavedCDReader::trailingEmptyLinesIgnored()
{
    QFETCH(QByteArray, tail);
    QTemporaryDir dir;
    DesignedCD cd;
    makePrevious(cd);
    const OpenResult result = openSavedCD(cd, writeTemp(dir, exampleFile() + tail), *m_catalogue, '.');
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(treeLines(cd.tree),
             (QList<QByteArray>{"R*MYCD01*-1", "S7*Big Suite*0", "D1*Tools*0", "S12*Alpha Tools*2", "M45*Song*2"}));
}

void TestSavedCDReader::sizeColumnForms_data()
{
    QTest::addColumn<QByteArray>("column");
    QTest::addColumn<char>("sep");
    QTest::addColumn<QByteArray>("shown");
    // Without a separator the digits are whole megabytes and not the smaller units of the
    // catalogue. The text is then given one decimal.
    QTest::newRow("digits only are whole megabytes") << QByteArray("650") << '.' << QByteArray("650.0");
    QTest::newRow("digits only, comma user") << QByteArray("650") << ',' << QByteArray("650,0");
    QTest::newRow("point to comma") << QByteArray("12.5") << ',' << QByteArray("12,5");
    QTest::newRow("negative") << QByteArray("-5.0") << '.' << QByteArray("-5.0");
    QTest::newRow("negative, comma in the file") << QByteArray("-5,25") << '.' << QByteArray("-5.25");
    QTest::newRow("negative digits only") << QByteArray("-5") << '.' << QByteArray("-5.0");
}

void TestSavedCDReader::sizeColumnForms()
{
    QFETCH(QByteArray, column);
    QFETCH(char, sep);
    QFETCH(QByteArray, shown);
    QByteArray file = exampleFile();
    // Padding to 8 places keeps the columns after it where they were. The word Big ties the
    // replacement to the row of S7, away from the capacity line.
    file.replace("   650.0 | Big", PadLeft(column, 8) + " | Big");
    QTemporaryDir dir;
    DesignedCD cd;
    makePrevious(cd);
    const OpenResult result = openSavedCD(cd, writeTemp(dir, file), *m_catalogue, sep);
    QVERIFY2(result.ok(), qPrintable(result.error));
    // FindRowByID gives a negative number when there is no such row, so this is checked before it
    // is used as an index.
    const int row = FindRowByID(cd.rows, "S7");
    QVERIFY(row >= 0);
    QCOMPARE(cd.rows[size_t(row)].sizeText, shown);
}

namespace {

// The example file with `depth` directories nested one in the next below the
// root and `titles` copies of M45 in the innermost one.
QByteArray nestedFile(int depth, int titles)
{
    // Keeps the example up to the heading of the structure and drops its node lines. The loop
    // relies on that heading being there.
    QList<QByteArray> lines = exampleLines();
    while (lines.last() != "Structure Information:")
        lines.removeLast();
    // Directory i is node i and names i - 1 as its parent, which makes one chain from the root
    // down.
    for (int i = 1; i <= depth; ++i)
        lines.append("D" + QByteArray::number(i) + "*Dir*" + QByteArray::number(i - 1));
    // The innermost directory is node number depth, so all the titles become its children.
    for (int i = 0; i < titles; ++i)
        lines.append("M45*Song*" + QByteArray::number(depth));
    return joinLines(lines);
}

} // namespace

// The limit of 256 levels below the root counts titles as well as directories. With 256
// directories a title would be at level 257, while with 255 it is at 256 and loads.
void TestSavedCDReader::nestingDepth_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("titles");
    QTest::addColumn<bool>("loads");
    QTest::newRow("directories at the limit, titles one deeper refused") << 256 << 1 << false;
    QTest::newRow("at the limit") << 255 << 1 << true;
    // Many titles side by side share one level, so their number does not count towards the depth.
    QTest::newRow("at the limit, 10 000 titles") << 255 << 10000 << true;
    QTest::newRow("one directory past the limit") << 257 << 0 << false;
    // Must end in an ordinary error. Handling the levels by recursion could run out of stack
    // before the limit is noticed.
    QTest::newRow("100 000 levels") << 100000 << 0 << false;
}

void TestSavedCDReader::nestingDepth()
{
    QFETCH(int, depth);
    QFETCH(int, titles);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    DesignedCD cd;
    makePrevious(cd);
    const QList<QByteArray> before = snapshot(cd);
    const OpenResult result = openSavedCD(cd, writeTemp(dir, nestedFile(depth, titles)), *m_catalogue, '.');
    if (!loads) {
        QCOMPARE(result.status, OpenResult::Error);
        QVERIFY2(result.error.contains(QStringLiteral("deeper than 256 levels")), qPrintable(result.error));
        QCOMPARE(snapshot(cd), before);
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.error));
    const std::vector<CDNode*> nodes = cd.tree.preorder();
    // The root, the chain and the titles. In preorder the chain fills places 1 to depth, so
    // nodes[depth] is the innermost directory and the last node is one of its titles.
    QCOMPARE(int(nodes.size()), 1 + depth + titles);
    QCOMPARE(nodes.back()->id(), QByteArray("M45"));
    QCOMPARE(nodes.back()->parent(), nodes[size_t(depth)]);
}

// The first ten missing titles have a message each, and one more sums up the rest: 11 missing give
// 10 + 1 messages, and 50000 also give 11, the last of them for 49990.
void TestSavedCDReader::skipMessagesBounded_data()
{
    QTest::addColumn<int>("missing");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QByteArray>("last");
    QTest::newRow("ten, one each") << 10 << 10
                                   << QByteArray("\"Gone 9\" will be skipped, because doesn't exist in the actual "
                                                 "database !!!");
    QTest::newRow("eleven") << 11 << 11
                            << QByteArray("... and 1 more titles will be skipped, because they don't exist in the "
                                          "actual database !!!");
    QTest::newRow("50 000") << 50000 << 11
                            << QByteArray("... and 49990 more titles will be skipped, because they don't exist in "
                                          "the actual database !!!");
}

void TestSavedCDReader::skipMessagesBounded()
{
    QFETCH(int, missing);
    QFETCH(int, boxes);
    QFETCH(QByteArray, last);
    // The first five lines, down to the column headings. The three rows of the example, at 5 to 7,
    // are left out and replaced by the loop.
    QList<QByteArray> lines = exampleLines().mid(0, 5);
    // Codes from 100000 up are not in the catalogue of this test. The ID is padded to its 11
    // places so that the other columns fall where the reader expects them.
    for (int i = 0; i < missing; ++i)
        lines.append(PadRight("S" + QByteArray::number(100000 + i), 11) + " | CD001   |      1.0 | Gone " +
                     QByteArray::number(i));
    lines += exampleLines().mid(8, 5); // separator to "Structure Information:"
    QTemporaryDir dir;
    DesignedCD cd;
    // The file has no node lines, so the missing titles are found from the rows alone.
    const OpenResult result = openSavedCD(cd, writeTemp(dir, joinLines(lines)), *m_catalogue, '.');
    QVERIFY2(result.ok(), qPrintable(result.error));
    const QList<QByteArray> messages = result.cd.messages();
    QCOMPARE(messages.size(), boxes);
    QCOMPARE(messages.first(),
             QByteArray("\"Gone 0\" will be skipped, because doesn't exist in the actual database !!!"));
    QCOMPARE(messages.last(), last);
    QVERIFY(cd.rows.empty());
}

namespace {

// Random bytes of 0x20..0xFF with "*" and line breaks mixed in.
QByteArray randomText(QRandomGenerator& rng, int maxLength)
{
    QByteArray out;
    // The upper bound of bounded is exclusive, so the 1 is added to let the longest length occur.
    // A length of 0 gives an empty text.
    const int n = int(rng.bounded(maxLength + 1));
    for (int i = 0; i < n; ++i) {
        const quint32 pick = rng.bounded(40);
        // In 3 of 40 cases on average one of the special characters is taken. Otherwise it is 0x20
        // plus 0 to 0xDF, which ends at 0xFF.
        out += pick == 0 ? '*' : pick == 1 ? '\n' : pick == 2 ? '\r' : char(0x20 + rng.bounded(0xE0));
    }
    return out;
}

// Each line break character becomes one blank, so CR LF gives two. The length stays the same and
// later cuts fall at the same place.
QByteArray oneLine(QByteArray text)
{
    return text.replace('\r', ' ').replace('\n', ' ');
}

} // namespace

void TestSavedCDReader::writtenCDsReadBack_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<char>("sep");
    // A fixed seed per row makes a failure repeatable from its name. Odd seeds use the point and
    // even ones the comma.
    for (quint32 seed = 1; seed <= 40; ++seed)
        QTest::addRow("seed %u", seed) << seed << (seed % 2 ? '.' : ',');
}

void TestSavedCDReader::writtenCDsReadBack()
{
    // Write a random CD, read it back: the same CD up to the columns the file
    // cuts (CD name 7, size 8, title 70, label 11, client 30; blanks at the
    // ends of fields) and with line breaks written as blanks.
    QFETCH(quint32, seed);
    QFETCH(char, sep);
    QRandomGenerator rng(seed);
    DesignedCD cd;
    cd.cdLabel = randomText(rng, 14);
    // From -99999 to 999999, as the upper bound is exclusive. With the separator and one decimal
    // both ends fill the 8 places of the capacity exactly.
    cd.cdCapacity = qint32(rng.bounded(-99999, 1000000));
    cd.tree.ResetTree(cd.cdLabel);
    const QByteArray client = randomText(rng, 36);

    // Holds the root and the directories made so far. Parents are drawn only from here, because a
    // title cannot hold nodes, and with the root in it the list is never empty.
    std::vector<CDNode*> containers{cd.tree.root()};
    // 1 to 39 titles, whose codes run from 1 to the number of titles and so stay within the 60 of
    // the catalogue.
    const int titles = int(rng.bounded(1, 40));
    for (int i = 0; i < titles; ++i) {
        if (rng.bounded(3) == 0) {
            CDNode* parent = containers[rng.bounded(quint32(containers.size()))];
            containers.push_back(
                cd.tree.addChild(parent, randomText(rng, 20), "D" + QByteArray::number(cd.tree.nextDirectoryNumber())));
        }
        // Codes 1..60 are in the catalogue; each title once.
        const QByteArray id = (i % 2 ? "M" : "S") + QByteArray::number(i + 1);
        // The product can come near 6000000000 in either direction, which needs 64 bits. Many of
        // the texts made from it are longer than the 8 places of the size column, so the cut is
        // tested too.
        const qint64 units = rng.bounded(qint64(-2000000000), qint64(2000000000)) * qint64(rng.bounded(1, 4));
        CDRow row{randomText(rng, 90), sizeText(units, sep), randomText(rng, 9), id};
        // The node takes its caption from the row, so this has to come before the row is moved
        // into the list.
        cd.tree.addChild(containers[rng.bounded(quint32(containers.size()))], row.title, id);
        cd.rows.push_back(std::move(row));
    }

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // An empty result means that the writing succeeded.
    QVERIFY(!writeSavedCD(buffer, cd, client, kExampleDate, sep));
    const ParseResult parsed = parseSavedCD(buffer.data());
    QCOMPARE(parsed.status, ParseResult::Parsed);
    const OpenResult result = checkSavedCD(parsed.cd, *m_readBackCatalogue, sep);
    QVERIFY2(result.ok(), qPrintable(result.error));
    DesignedCD back;
    // The label X is one that applying the loaded CD has to replace.
    back.tree.ResetTree("X");
    applyLoadedCD(back, result.cd, sep);

    // The order counts: blanks are trimmed, then the text is cut, and the cut can leave a new
    // blank at the end, which goes in the last step.
    QCOMPARE(result.cd.client, trimBlanksRight(trimBlanks(oneLine(client)).left(30)));
    QCOMPARE(back.cdLabel, trimBlanksRight(trimBlanks(oneLine(cd.cdLabel)).left(11)));
    QCOMPARE(back.cdCapacity, cd.cdCapacity);
    QCOMPARE(back.rows.size(), cd.rows.size());
    // The loaded rows are sorted and the written ones are in the order they were made, so they are
    // matched by ID.
    for (const CDRow& row : cd.rows) {
        const int at = FindRowByID(back.rows, row.id);
        QVERIFY(at >= 0);
        const CDRow& got = back.rows[size_t(at)];
        // Here the cut comes before the trimming, so leading blanks use up places: two blanks and
        // 70 letters leave 68 letters.
        QCOMPARE(got.title, trimBlanks(oneLine(row.title).left(70)));
        QCOMPARE(got.cdName, trimBlanks(oneLine(row.cdName).left(7)));
        // The cut can fall anywhere in the number. From -500000.1234 it leaves "-500000.", which
        // ends in the separator, so the expected text is formed anew from what is left instead of
        // being compared raw.
        QCOMPARE(got.sizeText, sizeTextFromFile(trimBlanks(row.sizeText.left(8)), sep));
    }
    const std::vector<CDNode*> want = cd.tree.preorder(), got = back.tree.preorder();
    QCOMPARE(got.size(), want.size());
    // Starts after the root, whose text is the label and so is cut and trimmed. The other captions
    // keep their full length and their blanks.
    for (size_t i = 1; i < want.size(); ++i) {
        QCOMPARE(got[i]->id(), want[i]->id());
        QCOMPARE(got[i]->text, oneLine(want[i]->text));
        // The nodes belong to two different trees, so the parents are compared by their place and
        // not by pointer.
        QCOMPARE(back.tree.indexOf(got[i]->parent()), cd.tree.indexOf(want[i]->parent()));
    }
}

// Runs with a core application and no GUI. The slots defined after it are included all the same,
// since they are declared in the class.
QTEST_GUILESS_MAIN(TestSavedCDReader)
void TestSavedCDReader::oversizeFileIsNoSavedCD()
{
    QTemporaryDir dir;
    const QString path = writeTemp(dir, exampleFile());
    QFile grow(path);
    // One byte past the limit is enough to be refused, although the file still begins with a valid
    // first line and has its hyphen line.
    QVERIFY(grow.resize(kMaxSavedCDFileBytes + 1)); // sparse: takes no room on the disk
    DesignedCD cd;
    makePrevious(cd);
    const QList<QByteArray> before = snapshot(cd);
    QCOMPARE(openSavedCD(cd, path, *m_catalogue, '.').status, OpenResult::WrongFormat);
    QCOMPARE(snapshot(cd), before);
}

// A code spelled otherwise than the program writes it names the same title:
// the title counts as on the CD for Add, and the ID is saved as it was read.
void TestSavedCDReader::codeSpellingKept_data()
{
    // All three read as code 12 and are four characters long, which the replacement in the row
    // line relies on.
    QTest::addColumn<QByteArray>("spelled");
    QTest::newRow("leading zero") << QByteArray("S012");
    QTest::newRow("plus sign") << QByteArray("S+12");
    QTest::newRow("blank after the letter") << QByteArray("S 12");
}

void TestSavedCDReader::codeSpellingKept()
{
    QFETCH(QByteArray, spelled);
    QList<QByteArray> lines = exampleLines();
    // Makes sure that the index still points at the row of S12, so that a change of the example
    // shows up here and not as a puzzling failure later.
    QCOMPARE(lines[6].left(4), QByteArray("S12 "));
    // Overwrites S12 and the blank after it with four characters, so the columns do not move.
    lines[6].replace(0, spelled.size(), spelled);
    QCOMPARE(lines[15], QByteArray("S12*Alpha Tools*2"));
    // A node line has no columns, so here the three characters of the ID may grow to four.
    lines[15].replace(0, 3, spelled);
    const QByteArray bytes = joinLines(lines);
    QTemporaryDir dir;
    DesignedCD cd;
    cd.tree.CreateRoot(cd.cdLabel);
    const OpenResult result = openSavedCD(cd, writeTemp(dir, bytes), *m_catalogue, '.');
    QCOMPARE(result.status, OpenResult::Loaded);
    // Searching for S12 must find the row although its text differs, which works only if IDs are
    // compared by kind and code.
    const int row = FindRowByID(cd.rows, "S12");
    QVERIFY(row >= 0);
    QCOMPARE(cd.rows[size_t(row)].id, spelled);
    QVERIFY(cd.tree.FindNodeByID("S12"));
    QCOMPARE(cd.tree.FindNodeByID("S12")->id(), spelled);

    // The new row has the program's own spelling and the CD has the other one. It must be refused
    // as a duplicate, or the title would be on the CD twice.
    const AddReport report = AddToCD(cd, {CDRow{"Alpha Tools", "12.5", "CD002", "S12"}}, ViewMode::List, nullptr, '.');
    QCOMPARE(report.added, 0);
    QCOMPARE(report.refusals.size(), size_t(1));
    QCOMPARE(report.refusals.front().reason, AddRefusal::Duplicate);

    // In the order a save writes them, which is the file's.
    QCOMPARE(sortRows(cd, Comparison::CDName, '.'), std::nullopt);
    QBuffer written;
    QVERIFY(written.open(QIODevice::WriteOnly));
    QCOMPARE(writeSavedCD(written, cd, result.cd.client, kExampleDate, '.'), std::nullopt);
    // The whole file must come back byte for byte, which covers the spelling in both the row and
    // the node line as well as the padding around it.
    QCOMPARE(written.data(), bytes);
}

#include "tst_savedcdreader.moc"
