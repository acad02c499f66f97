// The journal of the designed CDs: what is written reads back exactly, and
// anything else is refused whole with a reason.
#include "core/savedcd/journal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lorvo;

namespace {

// Three CDs with the texts that could break a line-based file: tabs, line
// ends, backslashes, 8-bit letters, leading blanks, an empty field.
Journal awkwardJournal()
{
    Journal journal;
    // A whole second in UTC, written as 2026-12-17T18:05:09Z. Other tests search the journal for
    // exactly that text to replace it.
    journal.written = QDateTime(QDate(2026, 12, 17), QTime(18, 5, 9), Qt::UTC);
    JournaledCD& first = journal.cds[0];
    // Title, size, CD name, ID.
    first.state.rows = {{"Tab\there", "12.5", "CD\\001", "S1001"},
                        {"Line\r\nend", "0.0001", "", "M42"},
                        {QByteArray("Caf\xe9 \\n"), "700.0", "UTL-01", "S01001"}};
    // Each node is parent index, text and ID. The root comes first with parent -1, and a parent
    // stands before its children: node 4, M42, hangs under node 3, Deep.
    first.state.nodes = {{-1, "LABEL", "R"}, {0, " Dir\t1", "D1"},      {1, "Tab\there", "S1001"},
                         {1, "Deep", "D2"},  {3, "Line\r\nend", "M42"}, {0, QByteArray("Caf\xe9 \\n"), "S01001"}};
    first.state.directoryCounter = 2;
    // A negative capacity shows that the sign survives.
    first.state.capacity = -5;
    first.state.label = "LABEL";
    first.state.fileName = QStringLiteral("/home/ülla/CDs/new\nline\\x.lrv");
    // The leading blanks must not be taken for part of the separator after the field's name, and
    // the final backslash must not swallow the line end.
    first.client = "  No Name \\";
    first.modified = true;
    first.view = ViewMode::Tree;
    first.comparison = Comparison::CodeDescending;
    JournaledCD& second = journal.cds[1];
    // A tree with nothing but its root. It has a label and a capacity but no titles, and so does
    // not count as a used CD.
    second.state.nodes = {{-1, "Untitled2", "R"}};
    second.state.label = "Untitled2";
    second.state.capacity = 650;
    second.comparison = Comparison::Size;
    // The third CD has no tree at all.
    journal.cds[2].state.capacity = 2147483647;
    return journal;
}

// Changes the first match in a copy of the bytes. A text that is not found stops the whole run,
// because the test would otherwise go on with an undamaged journal.
QByteArray replaced(QByteArray bytes, QByteArrayView from, QByteArrayView to)
{
    const qsizetype at = bytes.indexOf(from);
    if (at < 0)
        qFatal("no %s in the journal", from.toByteArray().constData());
    return bytes.replace(at, from.size(), to.toByteArray());
}

} // namespace

// The slots build on awkwardJournal(): one set reads it back whole, another damages its written
// bytes in one place and expects a particular reason.
class TestJournal : public QObject {
    Q_OBJECT
private slots:
    void readsBackExactly()
    {
        const Journal journal = awkwardJournal();
        const QByteArray bytes = journalBytes(journal);
        const JournalRead read = parseJournal(bytes);
        QVERIFY2(read.journal, qPrintable(read.fault));
        QVERIFY(*read.journal == journal);
        // The three titles are all on the first CD. The second has only a root and the third no
        // tree, which leaves one used CD.
        QCOMPARE(read.journal->titleCount(), 3);
        QCOMPARE(read.journal->usedCDs(), 1);
        // Every field stays on its line.
        QCOMPARE(bytes.count('\n'), 46);
    }

    // A time with a fraction (the format allows one, also of minutes) reads to
    // the second, so that what is read is what a rewrite gives back.
    void timeReadsToTheSecond_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("expected");
        // 0.09 of a minute is 5.4 seconds, and the part below a second is dropped, which leaves
        // 05.
        QTest::newRow("fraction of a minute") << QByteArray("2026-12-17T18:05.09Z") << QStringLiteral("18:05:05");
        QTest::newRow("milliseconds") << QByteArray("2026-12-17T18:05:09.750Z") << QStringLiteral("18:05:09");
        QTest::newRow("whole seconds") << QByteArray("2026-12-17T18:05:09Z") << QStringLiteral("18:05:09");
    }
    void timeReadsToTheSecond()
    {
        QFETCH(QByteArray, written);
        QFETCH(QString, expected);
        Journal journal = awkwardJournal();
        const QByteArray bytes = replaced(journalBytes(journal), "2026-12-17T18:05:09Z", written);
        const JournalRead read = parseJournal(bytes);
        QVERIFY2(read.journal, qPrintable(read.fault));
        // The milliseconds are printed too and must be zero. Without them in the format a leftover
        // fraction would go unnoticed.
        QCOMPARE(read.journal->written.time().toString(QStringLiteral("HH:mm:ss.zzz")),
                 expected + QStringLiteral(".000"));
        // Writes what was read and reads it once more. The comparison covers the whole journal,
        // not just its time.
        const JournalRead again = parseJournal(journalBytes(*read.journal));
        QVERIFY(again.journal && *again.journal == *read.journal);
    }

    // Each row spoils one place of a good journal. The second column is a piece of the expected
    // reason, which damaged() looks for inside the full message.
    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fault");
        const QByteArray good = journalBytes(awkwardJournal());
        QTest::newRow("empty") << QByteArray() << "it is not a journal of this program";
        QTest::newRow("another file") << QByteArray("Lorvo Professional 2.20 or higher\r\n")
                                      << "it is not a journal of this program";
        QTest::newRow("last line missing") << good.left(good.lastIndexOf("end of journal")) << "it was cut short";
        // Only the final line end is gone. The end marker counts only as a complete line, so this
        // is a cut journal too.
        QTest::newRow("last line without its end") << good.chopped(1) << "it was cut short";
        QTest::newRow("something after the end") << good + "row x\n"
                                                 << "something follows its end";
        // In the journal the CD name CD\001 has its backslash doubled. The replacement leaves a
        // single one followed by q, which is no escape.
        QTest::newRow("unknown escape") << replaced(good, "CD\\\\001", "CD\\q001") << "holds a bad escape";
        // The client's text now ends in a lone backslash with nothing after it to complete the
        // escape.
        QTest::newRow("escape at the end")
            << replaced(good, "client   No Name \\\\", "client x\\") << "holds a bad escape";
        QTest::newRow("raw tab in a text") << replaced(good, "label LABEL", "label LA\tBEL") << "holds a bad escape";
        QTest::newRow("CDs out of order") << replaced(good, "cd 2", "cd 3") << "names the wrong CD";
        // 4 is no CD number at all, whereas the 3 of the row before is a valid number in the wrong
        // place. The two have different reasons.
        QTest::newRow("no such CD") << replaced(good, "cd 2", "cd 4") << "holds no number from 1 to 3";
        QTest::newRow("field missing") << replaced(good, "modified 1\n", "") << "should hold \"modified\"";
        QTest::newRow("unknown view") << replaced(good, "view tree", "view grid") << "names no view";
        QTest::newRow("order out of range") << replaced(good, "order 5", "order 6") << "holds no number";
        // The largest 32-bit signed value plus one.
        QTest::newRow("capacity out of range")
            << replaced(good, "capacity 2147483647", "capacity 2147483648") << "holds no number";
        QTest::newRow("number with a sign and blank")
            << replaced(good, "capacity 650", "capacity +650 ") << "holds no number";
        // The count promises a fourth row, but the line after the third is something else.
        QTest::newRow("more rows than written") << replaced(good, "rows 3", "rows 4") << "should hold \"row\"";
        QTest::newRow("row with a field too many") << replaced(good, "\t700.0\t", "\t700.0\textra\t") << "is no row";
        // Dropping one tab joins two fields, which leaves the row one field short.
        QTest::newRow("row without its title") << replaced(good, "\t700.0\t", "\t700.0") << "is no row";
        // Deep is node 3 with parent 1. Parent 4 comes later in the list, and in the next row
        // parent 2 is the title S1001, which can hold nothing.
        QTest::newRow("parent after its child") << replaced(good, "Deep\t1", "Deep\t4") << "is no node of this tree";
        QTest::newRow("node under a title") << replaced(good, "Deep\t1", "Deep\t2") << "puts a node under a title";
        QTest::newRow("second root") << replaced(good, "D2\tDeep", "R\tDeep") << "is no node of this tree";
        QTest::newRow("root not first") << replaced(good, "R\tLABEL\t-1", "D9\tLABEL\t-1") << "is no node of this tree";
        QTest::newRow("time missing") << replaced(good, "written 2026-12-17T18:05:09Z", "written yesterday")
                                      << "holds no time";
    }

    void damaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fault);
        const JournalRead read = parseJournal(bytes);
        QVERIFY(!read.journal);
        QVERIFY2(read.fault.contains(fault), qPrintable(read.fault));
    }

    // A journal cut anywhere (a disk that filled, a copy broken off) is refused.
    void cutAnywhereIsRefused()
    {
        const QByteArray good = journalBytes(awkwardJournal());
        // Runs over each length from nothing to one byte short of the whole, so a journal that
        // lacks just its last line end is included. A failure prints the length.
        for (qsizetype length = 0; length < good.size(); ++length) {
            const JournalRead read = parseJournal(good.left(length));
            QVERIFY2(!read.journal && !read.fault.isEmpty(), qPrintable(QString::number(length)));
        }
    }

    // The tree is as deep as a saved CD may be, and no deeper; the walk is flat.
    void depthIsBounded_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the limit") << kMaxTreeDepth << true;
        QTest::newRow("one past it") << kMaxTreeDepth + 1 << false;
        // A walk that called itself once per level could run out of stack here instead of giving a
        // reason.
        QTest::newRow("far past it") << 100000 << false;
    }

    void depthIsBounded()
    {
        QFETCH(int, levels);
        QFETCH(bool, read);
        Journal journal;
        journal.written = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        CDState& state = journal.cds[0].state;
        state.nodes.push_back({-1, "R", "R"});
        // Node number level hangs under node level - 1, so the nodes form a single chain: node 1
        // under the root, node 2 under node 1. The last one lies exactly levels below the root.
        for (int level = 1; level <= levels; ++level)
            state.nodes.push_back({level - 1, "d", "D" + QByteArray::number(level)});
        const JournalRead result = parseJournal(journalBytes(journal));
        QCOMPARE(bool(result.journal), read);
        if (!read)
            QVERIFY2(result.fault.contains(QLatin1String("lies too deep")), qPrintable(result.fault));
    }

    void writesThroughAnAtomicReplace()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("journal"));
        const QByteArray first = journalBytes(awkwardJournal());
        // writeJournal gives nothing back on success and a failure otherwise.
        QCOMPARE(writeJournal(path, first), std::nullopt);
        const JournalRead read = readJournal(path);
        QVERIFY2(read.journal, qPrintable(read.fault));
        QVERIFY(*read.journal == awkwardJournal());

        // A write that cannot be made leaves the journal that was there. Under
        // a name at the file system's length limit no temporary file can be
        // made beside it, which stops every user, root included.
        const QString longPath = dir.filePath(QString(250, QLatin1Char('j')));
        // The copy shows that a name of 250 letters can itself be made, so the failure that
        // follows does not come from the name of the journal.
        QVERIFY(QFile::copy(path, longPath));
        QVERIFY(writeJournal(longPath, "other").has_value());
        QFile file(longPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), first);
        // The journal and its long-named copy, and nothing else. Hidden files are listed too, so a
        // temporary file left behind would be counted.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // The folder "gone" does not exist. The writer does not create it but reports a failure.
    void missingFolderIsAFailure()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeJournal(dir.filePath(QStringLiteral("gone/journal")), "x").has_value());
    }

    // Open's check sees the journaled CD as it would see its saved file.
    void givesWhatOpenChecks()
    {
        const Journal journal = awkwardJournal();
        const JournaledCD& cd = journal.cds[0];
        const ParsedSavedCD parsed = asSavedCD(cd);
        QCOMPARE(parsed.client, cd.client);
        QCOMPARE(parsed.label, cd.state.label);
        QCOMPARE(parsed.capacity, cd.state.capacity);
        QVERIFY(parsed.rows == cd.state.rows);
        // The root is not among the parsed nodes, yet parent indices still count it as 0. So
        // nodes[3] is the journal's node 4, M42, whose parent stays 3, and nodes[4] hangs under
        // the root.
        QCOMPARE(parsed.nodes.size(), cd.state.nodes.size() - 1);
        QCOMPARE(parsed.nodes[3].id, QByteArray("M42"));
        QCOMPARE(parsed.nodes[3].parentIndex, 3);
        QCOMPARE(parsed.nodes[4].parentIndex, 0);
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
