/*
 * Checks how a catalogue folder is read: single and batch lookups, the filtered software list, the
 * info lines, and the errors for files that cannot be opened or read. Tests that need files fill a
 * CatalogueFixture, call write() to put them on disk, and then open a Catalogue on the fixture's
 * folder, so a change to the fixture counts only after the next write(). The tests of broken reads
 * and of nested passes use in-memory devices instead. Batch answers are checked against the single
 * lookups, which serve as the reference.
 */
#include "core/catalogue/catalogue.h"
#include "tests/support/core/failingdevice.h"
#include "tests/support/core/fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstring>

using namespace lorvo;
using lorvo::test::CatalogueFixture;

namespace {

// Encodes one record with only code, title and category set; the other fields keep the defaults of
// TSoftwareRecord. Category 1 is the default here because the tests filter such records by it.
QByteArray softwareBytes(qint32 code, const QByteArray& title, qint32 categoryId = 1)
{
    TSoftwareRecord r;
    r.Code = code;
    r.Title = title;
    r.CategoryId = categoryId;
    return encodeSoftware(r);
}

// What FindTitlesBatch hands out, by code: {title, CD name}, and that each
// code came once.
using Texts = std::pair<QByteArray, QByteArray>;
QHash<qint32, Texts> titlesBatch(const Catalogue& catalogue, const QList<qint32>& codes)
{
    QHash<qint32, Texts> texts;
    catalogue.FindTitlesBatch(codes, [&](qint32 code, QByteArray&& title, QByteArray&& cdName) {
        // The hash alone would hide a repeat, since insert replaces the value under an existing
        // key; qFatal ends the run instead.
        if (texts.contains(code))
            qFatal("code %d handed out twice", int(code));
        texts.insert(code, {std::move(title), std::move(cdName)});
    });
    return texts;
}

QList<qint32> codesOf(const SoftwareRows& rows)
{
    QList<qint32> codes;
    for (qsizetype i = 0; i < rows.size(); ++i)
        codes.append(rows.code(i));
    return codes;
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    // Which records a Main.scl of these bytes delivers, in order.
    void recordFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<qint32>>("codes");
        QByteArray three = softwareBytes(1, "A") + softwareBytes(2, "B") + softwareBytes(3, "C");
        QTest::newRow("three records and a 100-byte tail") << three + QByteArray(100, '\x07') << QList<qint32>{1, 2, 3};
        QTest::newRow("empty file") << QByteArray() << QList<qint32>{};
        QTest::newRow("one byte short of a record")
            << softwareBytes(1, "A").left(kSoftwareRecordSize - 1) << QList<qint32>{};
        // Cover both sides of a read chunk's last software record.
        const int perChunk = int(kReadChunkBytes / kSoftwareRecordSize);
        for (int count : {perChunk, perChunk + 1, 2 * perChunk + 44}) {
            QByteArray many;
            QList<qint32> codes;
            for (int i = 0; i < count; ++i) {
                // Codes start at -10, so negative codes and 0 are read as well; no code repeats,
                // which lets FindSoftware find each one.
                many += softwareBytes(i - 10, "T");
                codes.append(i - 10);
            }
            // The tail has to be shorter than a record, otherwise it would be delivered too and
            // both rows could not expect the same codes.
            QTest::addRow("%d records and a tail", count) << many + QByteArray(367, '\x01') << codes;
            QTest::addRow("exactly %d records", count) << many << codes;
        }
    }
    void recordFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<qint32>, codes);
        CatalogueFixture fx;
        fx.appendRawBytes(kMainFile, bytes);
        QVERIFY(fx.write());
        QList<qint32> seen;
        forEachRecord(fx.path(kMainFile), kSoftwareRecordSize, [&](const char* r) {
            seen.append(readI32(r));
            return true;
        });
        QCOMPARE(seen, codes);

        // A miss reads everything and finds nothing; every present code is found.
        const Catalogue catalogue(fx.folder());
        QVERIFY(!catalogue.FindSoftware(123456).has_value());
        for (qint32 code : codes) {
            const auto found = catalogue.FindSoftware(code);
            QVERIFY(found.has_value());
            QCOMPARE(found->Code, code);
        }
    }

    void stopsWhenAsked()
    {
        CatalogueFixture fx;
        for (int i = 0; i < 10; ++i)
            fx.addSoftware(i, "T", 0, "", 1);
        QVERIFY(fx.write());
        int calls = 0;
        // The callback returns true for calls 1 to 3 and false on the fourth, which ends the pass:
        // 4 calls for 10 records.
        forEachRecord(fx.path(kMainFile), kSoftwareRecordSize, [&](const char*) { return ++calls < 4; });
        QCOMPARE(calls, 4);
    }

    void emptyFilesFindNothing()
    {
        CatalogueFixture fx;
        // Writing an untouched fixture leaves the files present without records, so the lookups
        // answer with nothing instead of throwing as they do for absent files. Key 0 is asked
        // because a zeroed buffer taken for a record would match it.
        QVERIFY(fx.write());
        const Catalogue catalogue(fx.folder());
        QVERIFY(!catalogue.FindSoftware(0).has_value());
        QVERIFY(!catalogue.FindMelody(0).has_value());
        QVERIFY(!catalogue.FindCategory(0).has_value());
        QVERIFY(catalogue.readCategories().empty());
        QVERIFY(titlesBatch(catalogue, {0, 1}).isEmpty());
        QVERIFY(catalogue.ExistingSoftware({0, 1}).isEmpty());
        SoftwareRows rows;
        catalogue.filterSoftware(0, "", true, rows);
        QVERIFY(rows.empty());
    }

    void firstRecordWins()
    {
        CatalogueFixture fx;
        // The second record of each pair differs in its texts, so the result shows which one was
        // taken; the batch lookup has to pick the same record as the single one.
        fx.addSoftware(7, "FIRST", 10000, "CD1", 1).addSoftware(7, "SECOND", 20000, "CD2", 1);
        fx.addMelody(45, 7, "Song one", 1).addMelody(45, 8, "Song two", 2);
        fx.addCategory(3, "Games").addCategory(3, "Tools", 2);
        QVERIFY(fx.write());
        const Catalogue catalogue(fx.folder());
        QCOMPARE(catalogue.FindSoftware(7)->Title, QByteArray("FIRST"));
        QCOMPARE(catalogue.FindMelody(45)->Title, QByteArray("Song one"));
        QCOMPARE(catalogue.FindCategory(3)->Name, QByteArray("Games"));
        QCOMPARE(titlesBatch(catalogue, {7}).value(7), Texts("FIRST", "CD1"));
    }

    // Damaged and extreme slots read through the whole path, file to record.
    void titleSlots_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("cdName");
        QByteArray zero = softwareBytes(1, "");
        // The byte at sw::Title is the length and the characters follow it. Replacing 75 bytes by
        // 75 keeps the record's size, and the length of 0 must hide them all.
        zero.replace(sw::Title + 1, 75, QByteArray(75, 'J'));
        QTest::newRow("zero length with junk after it") << zero << QByteArray() << QByteArray();
        QByteArray over = softwareBytes(1, QByteArray(75, 'L'));
        // Both lengths exceed their slots: 90 is cut to the 75 title bytes and 200 to the 11 CD
        // name bytes. The name slot was encoded empty, so the result is 11 zero bytes, not an
        // empty name.
        over[sw::Title] = char(90);
        over[sw::CDName] = char(200);
        QTest::newRow("length byte over the slot") << over << QByteArray(75, 'L') << QByteArray(11, '\0');
        QTest::newRow("75 characters") << softwareBytes(1, QByteArray(75, 'X')) << QByteArray(75, 'X') << QByteArray();
        QByteArray high;
        // A title holds 75 bytes, so the 128 values from 0x80 up are split over two rows: 0x80 +
        // 75 is 0xCB, where the second loop goes on. They must come back as stored, without text
        // conversion.
        for (int b = 0x80; b < 0x80 + 75; ++b)
            high += char(b);
        QTest::newRow("bytes 0x80 to 0xCA kept") << softwareBytes(1, high) << high << QByteArray();
        QByteArray top;
        for (int b = 0xCB; b <= 0xFF; ++b)
            top += char(b);
        QTest::newRow("bytes 0xCB to 0xFF kept") << softwareBytes(1, top) << top << QByteArray();
    }
    void titleSlots()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, cdName);
        CatalogueFixture fx;
        fx.appendRawBytes(kMainFile, record);
        QVERIFY(fx.write());
        const Catalogue catalogue(fx.folder());
        const auto found = catalogue.FindSoftware(1);
        QVERIFY(found.has_value());
        QCOMPARE(found->Title, title);
        QCOMPARE(found->CDName, cdName);

        SoftwareRows rows;
        catalogue.filterSoftware(1, "", true, rows);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].title.toByteArray(), title);
        QCOMPARE(rows[0].cdName.toByteArray(), cdName);
    }

    void recordFields()
    {
        CatalogueFixture fx;
        // Negative codes and ids must keep their sign, and the fields of a record get different
        // values, so one read from its neighbour's place is noticed.
        fx.addSoftware(-5, "DOOM", 7000000, "CD01", 3, 1993, "Shooter");
        fx.addMelody(-45, -5, "Song", 35000);
        fx.addCategory(-3, "Games", 2).addCategory(4, "Tools", 0);
        QVERIFY(fx.write());
        const Catalogue catalogue(fx.folder());
        const auto s = catalogue.FindSoftware(-5);
        QVERIFY(s.has_value());
        QCOMPARE(s->Size, qint64(7000000));
        QCOMPARE(s->CDName, QByteArray("CD01"));
        QCOMPARE(s->CategoryId, 3);
        QCOMPARE(s->Year, quint16(1993));
        QCOMPARE(s->Comments, QByteArray("Shooter"));
        const auto m = catalogue.FindMelody(-45);
        QVERIFY(m.has_value());
        QCOMPARE(m->AlbumCode, -5);
        QCOMPARE(m->Size, qint64(35000));
        const auto c = catalogue.FindCategory(-3);
        QVERIFY(c.has_value());
        QCOMPARE(c->Type, 2);

        const std::vector<TCategoryRecord> all = catalogue.readCategories();
        QCOMPARE(all.size(), size_t(2));
        QCOMPARE(all[0].Name, QByteArray("Games"));
        QCOMPARE(all[1].Id, 4);
        QCOMPARE(all[1].Name, QByteArray("Tools"));
    }

    void paths()
    {
        const Catalogue withSlash("/data/cat/");
        const Catalogue withoutSlash("/data/cat");
        // Both spellings give the same folder() with one slash at the end. Code 0 gives 0.jpg like
        // any other code; the placeholder has its own method and is not chosen by picturePath().
        for (const Catalogue* c : {&withSlash, &withoutSlash}) {
            QCOMPARE(c->folder(), QStringLiteral("/data/cat/"));
            QCOMPARE(c->filePath(kMainFile), QStringLiteral("/data/cat/Main.scl"));
            QCOMPARE(c->picturePath(1234), QStringLiteral("/data/cat/1234.jpg"));
            QCOMPARE(c->picturePath(-5), QStringLiteral("/data/cat/-5.jpg"));
            QCOMPARE(c->picturePath(0), QStringLiteral("/data/cat/0.jpg"));
            QCOMPARE(c->placeholderPath(), QStringLiteral("/data/cat/NoPic.jpg"));
        }
    }

    // Every reader reports a missing file with its full name and the system's description.
    void missingFiles_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("operation");
        // files and names run in parallel, and the index is also the case number in
        // missingFiles(). A new operation needs an entry in both arrays, a case in the switch and
        // a higher loop bound.
        const char* files[] = {kMainFile,     kMainFile, kMainFile, kMelodyFile, kCategoryFile,
                               kCategoryFile, kInfoFile, kMainFile, kMelodyFile};
        const char* names[] = {"FindSoftware", "FindTitlesBatch",  "filterSoftware",
                               "FindMelody",   "FindCategory",     "readCategories",
                               "readInfo",     "ExistingSoftware", "ExistingMelodies"};
        for (int i = 0; i < 9; ++i)
            QTest::newRow(names[i]) << QString::fromLatin1(files[i]) << i;
    }
    void missingFiles()
    {
        QFETCH(QString, fileName);
        QFETCH(int, operation);
        CatalogueFixture fx;
        fx.omitFile(fileName);
        QVERIFY(fx.write());
        const Catalogue catalogue(fx.folder());
        const QString path = fx.path(fileName);
        // Failing to open the same path with a plain QFile gives the system's own wording, so no
        // error text is fixed in the test.
        QFile probe(path);
        QVERIFY(!probe.open(QIODevice::ReadOnly));
        SoftwareRows rows;
        try {
            switch (operation) {
            case 0:
                catalogue.FindSoftware(1);
                break;
            case 1:
                catalogue.FindTitlesBatch({1}, [](qint32, QByteArray&&, QByteArray&&) {});
                break;
            case 2:
                catalogue.filterSoftware(1, "", true, rows);
                break;
            case 3:
                catalogue.FindMelody(1);
                break;
            case 4:
                catalogue.FindCategory(1);
                break;
            case 5:
                catalogue.readCategories();
                break;
            case 6:
                catalogue.readInfo();
                break;
            case 7:
                catalogue.ExistingSoftware({1});
                break;
            case 8:
                catalogue.ExistingMelodies({1});
                break;
            }
            QFAIL("no FileError thrown");
        } catch (const FileError& e) {
            QCOMPARE(e.fileName(), path);
            QCOMPARE(e.description(), probe.errorString());
            QVERIFY(!e.description().isEmpty());
            QCOMPARE(
                e.message(),
                QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), probe.errorString()));
        }
        // filterSoftware got this object, and an open that fails must leave it without rows; in
        // the other cases it is simply unused.
        QVERIFY(rows.empty());
    }

    void infoLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");
        const QList<QByteArray> seven = {"Owner", "Street 1", "a@b.c", "www.b.c", "555", "2.0", "650"};
        QTest::newRow("seven CRLF lines")
            << QByteArray("Owner\r\nStreet 1\r\na@b.c\r\nwww.b.c\r\n555\r\n2.0\r\n650\r\n") << seven;
        QTest::newRow("seven LF lines") << QByteArray("Owner\nStreet 1\na@b.c\nwww.b.c\n555\n2.0\n650\n") << seven;
        QTest::newRow("last line without an end")
            << QByteArray("Owner\nStreet 1\na@b.c\nwww.b.c\n555\n2.0\n650") << seven;
        QTest::newRow("lines after the seventh ignored")
            << QByteArray("Owner\r\nStreet 1\r\na@b.c\r\nwww.b.c\r\n555\r\n2.0\r\n650\r\nextra\r\nmore\r\n") << seven;
        QTest::newRow("fewer lines") << QByteArray("Owner\nStreet 1\n") << QList<QByteArray>{"Owner", "Street 1"};
        QTest::newRow("empty lines kept") << QByteArray("\r\n\r\nc\n") << QList<QByteArray>{"", "", "c"};
        QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{};
        QTest::newRow("blanks kept, lone CR kept") << QByteArray(" 650 \na\rb\n") << QList<QByteArray>{" 650 ", "a\rb"};
        QByteArray longLines;
        QList<QByteArray> longExpected;
        for (int i = 0; i < 7; ++i) {
            // Seven lines of 3000 to 3006 bytes, each with its own letter and length, so a line
            // joined wrongly or cut where two reads meet is noticed. They are expected whole, so
            // they have to stay within the line limit.
            longExpected.append(QByteArray(3000 + i, char('a' + i)));
            longLines += longExpected.back() + "\r\n";
        }
        QTest::newRow("lines across read chunks") << longLines << longExpected;

        // Lines are cut to kMaxInfoLineBytes; a CR counts as the line end only right before the LF.
        const QByteArray full(kMaxInfoLineBytes, 'x');
        QTest::newRow("line of exactly the limit, CRLF") << full + "\r\n650\r\n" << QList<QByteArray>{full, "650"};
        QTest::newRow("line of exactly the limit, LF") << full + "\n650\n" << QList<QByteArray>{full, "650"};
        QTest::newRow("line one byte over the limit, CRLF") << full + "y\r\n650\r\n" << QList<QByteArray>{full, "650"};
        // The line is one x fewer than the limit, followed by two CRs and the LF. Only the CR next
        // to the LF belongs to the line end; the other is the line's last byte and brings it to
        // exactly the limit.
        QTest::newRow("CR at the limit before the CRLF kept")
            << full.first(kMaxInfoLineBytes - 1) + "\r\r\n650\n"
            << QList<QByteArray>{full.first(kMaxInfoLineBytes - 1) + '\r', "650"};
        // The end of the file closes the last line as an LF would, and the cut applies to it as
        // well.
        QTest::newRow("long line without an end") << QByteArray("a\n") + QByteArray(200000, 'z')
                                                  << QList<QByteArray>{"a", QByteArray(kMaxInfoLineBytes, 'z')};
        QList<QByteArray> longSeven = seven;
        // The fourth line is the limit plus 150000 bytes. The three lines after it must still land
        // in places 5 to 7, so the surplus has to be skipped up to its LF.
        longSeven[3] = full;
        QTest::newRow("long lines among seven, more than seven")
            << QByteArray("Owner\r\nStreet 1\r\na@b.c\r\n") + full + QByteArray(150000, 'w') +
                   "\r\n555\r\n2.0\r\n650\r\n" + QByteArray(100000, 'q') + "\r\nmore\r\n"
            << longSeven;
        // The CR of the second line is the last byte of the first 64 KiB, its LF the first of the next.
        QTest::newRow("CR LF split across reads")
            << QByteArray(62000, 'a') + "\n" + QByteArray(3534, 'b') + "\r\nc\r\n"
            << QList<QByteArray>{QByteArray(kMaxInfoLineBytes, 'a'), QByteArray(3534, 'b'), "c"};
    }
    void infoLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lines);
        CatalogueFixture fx;
        fx.fileBytes(kInfoFile) = bytes;
        QVERIFY(fx.write());
        const InfoLines info = Catalogue(fx.folder()).readInfo();
        QCOMPARE(info.lines, lines);
        // line() counts from 1, so line(7) is index 6 of the list. With fewer than seven lines
        // both sides are empty, since QList::value() gives a default value beyond the end. Numbers
        // 0 and 8 lie outside and give an empty text too.
        QCOMPARE(info.line(7), lines.value(6));
        QCOMPARE(info.line(0), QByteArray());
        QCOMPARE(info.line(8), QByteArray());
    }

    // A 64 MiB first line is cut, the lines after it still read.
    void infoHugeFirstLine()
    {
        CatalogueFixture fx;
        // The fixture leaves this file out so that the test can write it in blocks of 1 MiB and
        // never hold the 64 MiB line in memory here. write() must come before that, since it
        // removes an omitted file.
        fx.omitFile(kInfoFile);
        QVERIFY(fx.write());
        QFile file(fx.path(kInfoFile));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block(1024 * 1024, 'x');
        for (int i = 0; i < 64; ++i)
            QCOMPARE(file.write(block), block.size());
        const QByteArray rest = "\r\nStreet 1\r\na@b.c\r\nwww.b.c\r\n555\r\n2.0\r\n650\r\nextra\r\n";
        QCOMPARE(file.write(rest), rest.size());
        QVERIFY(file.flush());
        file.close();
        QCOMPARE(file.size(), 64 * block.size() + rest.size());

        const InfoLines info = Catalogue(fx.folder()).readInfo();
        QCOMPARE(info.lines, (QList<QByteArray>{QByteArray(kMaxInfoLineBytes, 'x'), "Street 1", "a@b.c", "www.b.c",
                                                "555", "2.0", "650"}));
    }

    void fixtureInfoLines()
    {
        // Tests the fixture itself: each line must get an end, the last included, and both kinds
        // of line end must read back as the same three lines.
        for (bool crlf : {true, false}) {
            CatalogueFixture fx;
            fx.setInfoLines({"A", "B", "C"}, crlf);
            QVERIFY(fx.write());
            QFile file(fx.path(kInfoFile));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), crlf ? QByteArray("A\r\nB\r\nC\r\n") : QByteArray("A\nB\nC\n"));
            QCOMPARE(Catalogue(fx.folder()).readInfo().lines, (QList<QByteArray>{"A", "B", "C"}));
        }
    }

    // The batch lookups answer exactly as one lookup per key would.
    void batchEqualsSingleLookups()
    {
        CatalogueFixture fx;
        for (int i = 0; i < 600; ++i) {
            // 37 and 450 share no factor, so i from 0 to 449 gives each code from -50 to 399 once,
            // and i from 450 to 599 repeats the first 150 codes with other texts. Code -50, for
            // example, comes from i = 0 with title S0 and again from i = 450 with S450; both kinds
            // of lookup must answer S0.
            const qint32 code = (i * 37) % 450 - 50; // repeats codes, includes negatives
            fx.addSoftware(code, "S" + QByteArray::number(i), i, i % 3 ? "CD" + QByteArray::number(i) : "", i % 5,
                           quint16(1990 + i), i % 2 ? QByteArray(i % 256, 'c') : QByteArray());
            fx.addMelody(code, i, "M" + QByteArray::number(i), i);
        }
        QVERIFY(fx.write());
        const Catalogue catalogue(fx.folder());
        QList<qint32> keys;
        // These 160 keys, -60 to 417 in steps of 3, run past both ends of the codes present, so
        // the first and last of them have no record.
        for (qint32 k = -60; k < 420; k += 3)
            keys.append(k);
        // The repeated 7 must still be handed out once, or titlesBatch() stops the run. The
        // smallest qint32 is written as a subtraction because 2147483648 does not fit an int.
        keys += {7, 7, -50, 2147483647, -2147483647 - 1}; // repeats and extremes
        const QHash<qint32, Texts> software = titlesBatch(catalogue, keys);
        const QSet<qint32> softwareThere = catalogue.ExistingSoftware(keys);
        const QSet<qint32> melodiesThere = catalogue.ExistingMelodies(keys);
        int hits = 0;
        for (qint32 key : keys) {
            const auto one = catalogue.FindSoftware(key);
            QCOMPARE(software.contains(key), one.has_value());
            QCOMPARE(softwareThere.contains(key), one.has_value());
            QCOMPARE(melodiesThere.contains(key), catalogue.FindMelody(key).has_value());
            if (one) {
                ++hits;
                QCOMPARE(software.value(key), Texts(one->Title, one->CDName));
            }
        }
        // Keeps the loop from passing on misses alone. 150 of the stepped keys and the three added
        // ones 7, 7 and -50 have records, so hits comes to 153.
        QVERIFY(hits > 50);
        QVERIFY(software.size() < keys.size()); // some keys missed
        QVERIFY(titlesBatch(catalogue, {}).isEmpty());
        QVERIFY(catalogue.ExistingSoftware({}).isEmpty());
    }

    // A pass started inside another pass's callback reads its own records
    // without disturbing the outer pass's chunk.
    void passInsideAPass()
    {
        QByteArray outer, inner;
        for (qint32 i = 0; i < 1500; ++i) { // more than one chunk each
            outer += softwareBytes(i, "OUTER");
            inner += softwareBytes(100000 + i, "INNER");
        }
        // Each pass has a device of its own; two passes on one device would move each other's read
        // position.
        QBuffer outerDevice(&outer), innerDevice(&inner);
        QVERIFY(outerDevice.open(QIODevice::ReadOnly));
        QList<qint32> seen, innerSeen;
        bool innerOpened = false;
        forEachRecord(outerDevice, QStringLiteral("outer"), kSoftwareRecordSize, [&](const char* record) {
            seen.append(decodeSoftware(record).Code);
            // The size equals 700 just once, in the middle of the outer pass, so the inner pass
            // runs a single time from beginning to end while outer records are still to come.
            if (seen.size() == 700) {
                // The result is only noted here and checked after the pass: a failing QVERIFY
                // returns without a value, which a callback that returns bool cannot do.
                innerOpened = innerDevice.open(QIODevice::ReadOnly);
                forEachRecord(innerDevice, QStringLiteral("inner"), kSoftwareRecordSize, [&](const char* r) {
                    innerSeen.append(decodeSoftware(r).Code);
                    return true;
                });
            }
            return true;
        });
        QVERIFY(innerOpened);
        QCOMPARE(seen.size(), 1500);
        QCOMPARE(innerSeen.size(), 1500);
        for (qint32 i = 0; i < 1500; ++i) {
            QCOMPARE(seen[i], i);
            QCOMPARE(innerSeen[i], 100000 + i);
        }
    }

    // The texts of a batch answer behave as independent byte arrays.
    void batchTextsAreIndependent()
    {
        CatalogueFixture fx;
        fx.addSoftware(1, "ONE", 0, "CD1", 1, 0, "first").addSoftware(2, "TWO", 0, "CD2", 1, 0, "second");
        QVERIFY(fx.write());
        QHash<qint32, Texts> found = titlesBatch(Catalogue(fx.folder()), {1, 2});
        QCOMPARE(found.size(), 2);
        for (const Texts& texts : std::as_const(found)) {
            // strlen stops at the first zero byte, so equal lengths show that the terminator
            // stands directly after the text. A text pointing into a larger block would run on
            // into the bytes behind it.
            for (const QByteArray* text : {&texts.first, &texts.second})
                QCOMPARE(qsizetype(std::strlen(text->constData())), text->size()); // still C strings
        }
        // take() moves the pair out of the hash. Growing one text and changing a byte of the other
        // must leave the second pair as it was.
        Texts one = found.take(1);
        one.first.append(" MORE");
        one.second[0] = 'X';
        QCOMPARE(one, Texts("ONE MORE", "XD1"));
        const Texts two = found.take(2);
        // The hash is emptied before the comparison, so the texts must outlive the container they
        // came from.
        found.clear();
        QCOMPARE(two, Texts("TWO", "CD2"));
        QByteArray last = two.second; // a copy grows without touching the original
        last.append(QByteArray(1000, 'z'));
        QCOMPARE(last.size(), 1003);
        QCOMPARE(two.second, QByteArray("CD2"));
    }

    void filterSoftware_data()
    {
        QTest::addColumn<qint32>("category");
        QTest::addColumn<QByteArray>("filter");
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<QList<qint32>>("codes");
        // Category 1: 1 DOOM, 2 ADOBE DOCS, 3 Doom, 4 QUAKE, 5 (empty title), 7 XDOX; category 2: 6 DOOM II.
        QTest::newRow("DO from start") << 1 << QByteArray("DO") << true << QList<qint32>{1};
        // The comparison tells capitals from small letters: DO misses Doom but finds XDOX and
        // ADOBE DOCS, there already inside ADOBE.
        QTest::newRow("DO anywhere") << 1 << QByteArray("DO") << false << QList<qint32>{1, 2, 7};
        QTest::newRow("D from start matches Doom") << 1 << QByteArray("D") << true << QList<qint32>{1, 3};
        QTest::newRow("D anywhere") << 1 << QByteArray("D") << false << QList<qint32>{1, 2, 3, 7};
        QTest::newRow("DOCS anywhere") << 1 << QByteArray("DOCS") << false << QList<qint32>{2};
        QTest::newRow("DOCS from start") << 1 << QByteArray("DOCS") << true << QList<qint32>{};
        QTest::newRow("later occurrence counts anywhere") << 1 << QByteArray("X") << false << QList<qint32>{7};
        QTest::newRow("whole title") << 1 << QByteArray("QUAKE") << true << QList<qint32>{4};
        QTest::newRow("longer than the title") << 1 << QByteArray("QUAKE 2") << false << QList<qint32>{};
        QTest::newRow("empty filter lists all in file order")
            << 1 << QByteArray() << true << QList<qint32>{1, 2, 3, 4, 5, 7};
        QTest::newRow("empty filter, toggle up") << 1 << QByteArray() << false << QList<qint32>{1, 2, 3, 4, 5, 7};
        QTest::newRow("other category") << 2 << QByteArray("DO") << true << QList<qint32>{6};
        QTest::newRow("no such category") << 9 << QByteArray() << true << QList<qint32>{};
    }
    void filterSoftware()
    {
        QFETCH(qint32, category);
        QFETCH(QByteArray, filter);
        QFETCH(bool, fromStart);
        QFETCH(QList<qint32>, codes);
        CatalogueFixture fx;
        // Code 6, of category 2, stands between 4 and 5 and must drop out without changing the
        // order of the rest. The empty title of code 5 matches only the empty filter.
        fx.addSoftware(1, "DOOM", 7000000, "CD01", 1)
            .addSoftware(2, "ADOBE DOCS", 123456, "CD02", 1)
            .addSoftware(3, "Doom", 5000, "CD03", 1)
            .addSoftware(4, "QUAKE", 0, "CD04", 1)
            .addSoftware(6, "DOOM II", 1, "CD05", 2)
            .addSoftware(5, "", 1, "CD06", 1)
            .addSoftware(7, "XDOX", 1, "CD07", 1);
        QVERIFY(fx.write());
        SoftwareRows rows;
        Catalogue(fx.folder()).filterSoftware(category, filter, fromStart, rows);
        QCOMPARE(codesOf(rows), codes);
    }

    void filterRowFields()
    {
        CatalogueFixture fx;
        // Title and CD name fill their slots of 75 and 11 bytes, so only the lengths tell where
        // each text ends.
        fx.addSoftware(-5, QByteArray(75, 'T'), 123456, "ABCDEFGHIJK", 1, 1999, "comment");
        QVERIFY(fx.write());
        SoftwareRows rows; // rows already there stay
        QVERIFY(rows.append(99, 1, "OLD", "CD"));
        Catalogue(fx.folder()).filterSoftware(1, "TT", true, rows);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].code, 99);
        QCOMPARE(rows[0].title.toByteArray(), QByteArray("OLD"));
        QCOMPARE(rows[1].code, -5);
        QCOMPARE(rows[1].size, qint64(123456));
        QCOMPARE(rows.sizeOf(1), qint64(123456));
        QCOMPARE(rows[1].title.toByteArray(), QByteArray(75, 'T'));
        QCOMPARE(rows[1].cdName.toByteArray(), QByteArray("ABCDEFGHIJK"));
    }

    // A read that fails part-way keeps the rows of the records that were read.
    void readFailureKeepsRows_data()
    {
        QTest::addColumn<int>("bytesBeforeFailure");
        QTest::addColumn<int>("rowsKept");
        QTest::newRow("at once") << 0 << 0;
        QTest::newRow("inside the first record") << 100 << 0;
        // Two records are whole and 184 bytes belong to a third; the incomplete one must not
        // become a row.
        QTest::newRow("after two and a half records") << 2 * kSoftwareRecordSize + 184 << 2;
        const int perChunk = int(kReadChunkBytes / kSoftwareRecordSize);
        // The failure comes after the first chunk's worth of records, and the one whole record
        // read beyond it must count too.
        QTest::newRow("after one chunk and one record") << (perChunk + 1) * kSoftwareRecordSize << perChunk + 1;
    }
    void readFailureKeepsRows()
    {
        QFETCH(int, bytesBeforeFailure);
        QFETCH(int, rowsKept);
        QByteArray bytes;
        for (int i = 0; i < 2 * int(kReadChunkBytes / kSoftwareRecordSize); ++i)
            bytes += softwareBytes(i, "T");
        test::FailingDevice device(bytes.left(bytesBeforeFailure));
        // Unbuffered keeps QIODevice from reading ahead into its own buffer, so the reader's
        // requests reach the device directly.
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        SoftwareRows rows;
        try {
            // This entry takes an open device, which lets a read fail after a successful open; the
            // name passed in is the one the error must report.
            Catalogue::filterSoftwareRecords(device, QStringLiteral("/cat/Main.scl"), 1, "", true, rows);
            QFAIL("no FileError thrown");
        } catch (const FileError& e) {
            QCOMPARE(e.fileName(), QStringLiteral("/cat/Main.scl"));
            QCOMPARE(e.operation(), FileError::Operation::Read);
            QCOMPARE(e.message(), QStringLiteral("Cannot read file \"%1\". Input/output error")
                                      .arg(QDir::toNativeSeparators(QStringLiteral("/cat/Main.scl"))));
        }
        QCOMPARE(int(rows.size()), rowsKept);
        for (int i = 0; i < rowsKept; ++i)
            QCOMPARE(rows[i].code, i);
    }

    void fixtureOmitsAndRestoresFiles()
    {
        CatalogueFixture fx;
        QVERIFY(fx.write());
        QVERIFY(QFile::exists(fx.path(kMelodyFile)));
        // The next write() has to delete the file made by the first one, not just skip it; adding
        // a record afterwards brings the file back with that one record.
        fx.omitFile(kMelodyFile);
        QVERIFY(fx.write());
        QVERIFY(!QFile::exists(fx.path(kMelodyFile)));
        fx.addMelody(1, 2, "Back", 3);
        QVERIFY(fx.write());
        QCOMPARE(QFileInfo(fx.path(kMelodyFile)).size(), qint64(kMelodyRecordSize));
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
