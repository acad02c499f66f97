/*
 * Tests the bytes writeSavedCD puts out, the verdict of checkCapacity, and what saveCD leaves in
 * memory and on disk. Helpers build a DesignedCD, write it to a buffer or into a temporary folder,
 * and the tests compare single lines or whole files. Failures are provoked by a device that stops
 * accepting bytes, a process file size limit, a full tmpfs, bad size texts and places that cannot
 * be written. Where an old file existed before a failed save, it must keep its bytes and have no
 * new file beside it.
 */
#include "core/savedcd/savedcdwriter.h"
#include "tests/support/core/savedcdexample.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

using namespace lorvo;
using namespace lorvo::test;

namespace {

// A file that cannot be opened gives a marker text instead of an empty array, so a comparison
// tells a missing file from an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // On failure these macros return from this helper only. The failure is recorded, but the
    // calling test runs on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Writes to memory with the fixed example date, so output can be compared byte for byte. An error
// is only logged and the bytes so far are returned; the caller notices it through its own
// comparison.
QByteArray written(const DesignedCD& cd, char sep = '.', QByteArrayView client = "No Name")
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const std::optional<QString> error = writeSavedCD(buffer, cd, client, kExampleDate, sep);
    if (error)
        qWarning() << *error;
    return buffer.data();
}

QList<QByteArray> linesOf(const QByteArray& file)
{
    // The final LF leaves an empty last element, which is dropped: "A\r\nB\r\n" splits into "A\r",
    // "B\r" and "", and ends as "A" and "B".
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The last byte goes without a look at it, so a line ended by LF alone would lose a character
    // of its text and fail the comparison.
    for (QByteArray& line : lines)
        line.chop(1); // the CR
    return lines;
}

// A CD of the given rows (id, CD name, size text, title) with a flat tree.
void makeFlat(DesignedCD& cd, const std::vector<CDRow>& rows, qint32 capacity)
{
    cd.cdLabel = "FLAT";
    cd.cdCapacity = capacity;
    cd.rows = rows;
    // The root is made from cdLabel, so the label has to be set first. Each row then becomes a
    // node directly under the root, which the file lists with level 0.
    cd.tree.ResetTree(cd.cdLabel);
    for (const CDRow& row : rows)
        cd.tree.addChild(cd.tree.root(), row.title, row.id);
}

// Accepts `limit` bytes, then refuses every write.
class FailingDevice : public QIODevice {
public:
    // Opens itself, because QIODevice refuses writes on a device that is not open.
    explicit FailingDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }
    QByteArray data;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Takes what still fits and reports a short count; only the next call fails and sets the error
    // text. With a limit of 100, a first write of 250 bytes returns 100 and a second returns -1. A
    // writer that ignores short counts would miss the failure.
    qint64 writeData(const char* bytes, qint64 size) override
    {
        const qint64 room = m_limit - data.size();
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = qMin(room, size);
        data.append(bytes, n);
        return n;
    }

private:
    qint64 m_limit;
};

#ifdef Q_OS_UNIX
// Lowers the process's file size limit for its lifetime; writes past it fail
// (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // The signal is ignored before the limit drops, because the default action of SIGXFSZ ends
        // the process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        // Only the soft limit changes. The hard limit stays, since an ordinary process may raise
        // its soft limit again only up to the hard one.
        lowered.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        // The limit goes back up before the old handler returns, so the default action is never in
        // force together with the low limit.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};
#endif

} // namespace

class TestSavedCDWriter : public QObject {
    Q_OBJECT
private slots:
    void exampleByteForByte_data();
    void exampleByteForByte();
    void rowLine_data();
    void rowLine();
    void totalsAndCapacity_data();
    void totalsAndCapacity();
    void rootAloneEndsWithHeading();
    void captionsWrittenUnchanged();
    void headerTrimsClientAndLabel();
    void twoSavesAreIdentical();
    void capacityCheck_data();
    void capacityCheck();
    void emptyCDWritesNothing();
    void badSizeTextWritesNothing();
    void deviceFailing_data();
    void deviceFailing();
    void fileSizeLimitKeepsOldFile_data();
    void fileSizeLimitKeepsOldFile();
    void fullFileSystemKeepsOldFile();
    void linesStayWhole();
    void failedSaveKeepsOldFile();
    void saveIntoMissingFolderFails();
    void saveIntoReadOnlyFolderKeepsOldFile();
};

void TestSavedCDWriter::exampleByteForByte_data()
{
    QTest::addColumn<char>("sep");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("point") << '.' << exampleFile();
    // The replacements name the size texts instead of turning every point into a comma, so any
    // other point in the file would stay. Each one changes all occurrences of its text.
    QByteArray comma = exampleFile();
    comma.replace("650.0", "650,0").replace("12.5", "12,5").replace("3.25", "3,25").replace("665.75", "665,75");
    QTest::newRow("comma") << ',' << comma;
}

void TestSavedCDWriter::exampleByteForByte()
{
    QFETCH(char, sep);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("example.lrv");
    DesignedCD cd;
    makeExample(cd, sep);

    // On success saveCD sorts twice: by CD name for writing, then back by title. The checks below
    // look at the rows as well as at the comparison, so both must agree.
    const SaveResult result = saveCD(cd, "No Name", path, kExampleDate, sep);
    QVERIFY(result.ok());
    QCOMPARE(readAll(path), expected);
    // Written in CD-name order, shown again by title, which stays in force.
    QCOMPARE(cd.comparison, Comparison::Title);
    QCOMPARE(cd.rows[0].title, QByteArray("Alpha Tools"));
    QCOMPARE(cd.rows[1].title, QByteArray("Big Suite"));
    QCOMPARE(cd.rows[2].title, QByteArray("Song"));
}

// A row line is the id filled to 11 characters, the CD name filled or cut to 7, the size
// right-aligned in 8 and the title at full length, joined by " | ".
void TestSavedCDWriter::rowLine_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("cdName");
    QTest::addColumn<QByteArray>("sizeText");
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("expected");
    // A size text without a separator gets ".0" before it is padded, so "3" becomes "3.0" with
    // five blanks in front.
    QTest::newRow("whole size gets separator and 0")
        << QByteArray("S1") << QByteArray("CD1") << QByteArray("3") << QByteArray("T")
        << QByteArray("S1          | CD1     |      3.0 | T");
    QTest::newRow("fraction right-aligned") << QByteArray("S1") << QByteArray("CD1") << QByteArray("12.5")
                                            << QByteArray("T") << QByteArray("S1          | CD1     |     12.5 | T");
    QTest::newRow("nine-character size cut to eight")
        << QByteArray("S1") << QByteArray("CD1") << QByteArray("1234.5678") << QByteArray("T")
        << QByteArray("S1          | CD1     | 1234.567 | T");
    QTest::newRow("nine-character CD name cut to seven")
        << QByteArray("M45") << QByteArray("ABCDEFGHI") << QByteArray("1.0") << QByteArray("T")
        << QByteArray("M45         | ABCDEFG |      1.0 | T");
    QTest::newRow("seven-character CD name fills its column")
        << QByteArray("M45") << QByteArray("ABCDEFG") << QByteArray("1.0") << QByteArray("T")
        << QByteArray("M45         | ABCDEFG |      1.0 | T");
    const QByteArray longTitle = QByteArray(75, 'x') + " and more";
    QTest::newRow("title longer than 70 written whole")
        << QByteArray("S1") << QByteArray("CD1") << QByteArray("1.0") << longTitle
        << "S1          | CD1     |      1.0 | " + longTitle;
    QTest::newRow("8-bit title bytes as they are")
        << QByteArray("S1") << QByteArray("CD1") << QByteArray("1.0") << QByteArray("Caf\xe9 \x81")
        << QByteArray("S1          | CD1     |      1.0 | Caf\xe9 \x81");
}

void TestSavedCDWriter::rowLine()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, cdName);
    QFETCH(QByteArray, sizeText);
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, expected);
    DesignedCD cd;
    makeFlat(cd, {CDRow{title, sizeText, cdName, id}}, 650);
    const QList<QByteArray> lines = linesOf(written(cd));
    // Client, label and column heading stand at index 2, 3 and 4, so the first row is at 5. The
    // length is checked first because indexing a QList past its end is not allowed.
    QVERIFY(lines.size() > 6);
    QCOMPARE(lines[5], expected);
}

void TestSavedCDWriter::totalsAndCapacity_data()
{
    QTest::addColumn<QList<QByteArray>>("sizes");
    QTest::addColumn<qint32>("capacity");
    QTest::addColumn<QByteArray>("total");
    QTest::addColumn<QByteArray>("capacityLine");
    QTest::newRow("whole total") << QList<QByteArray>{"600.0", "400.0"} << 650
                                 << QByteArray("Total                     1000.0")
                                 << QByteArray("Capacity                   650.0");
    // 650.0 + 12.5 + 3.25 = 665.75, written without trailing zeros, while the capacity of 0 still
    // gets its ".0".
    QTest::newRow("fractional total, rounded sums")
        << QList<QByteArray>{"650.0", "12.5", "3.25"} << 0 << QByteArray("Total                     665.75")
        << QByteArray("Capacity                     0.0");
    // 1000000.0 has nine characters and the column holds eight, so the last zero is lost and the
    // point ends the line.
    QTest::newRow("capacity of a million cut to eight")
        << QList<QByteArray>{"1.5"} << 1000000 << QByteArray("Total                        1.5")
        << QByteArray("Capacity                1000000.");
}

void TestSavedCDWriter::totalsAndCapacity()
{
    QFETCH(QList<QByteArray>, sizes);
    QFETCH(qint32, capacity);
    QFETCH(QByteArray, total);
    QFETCH(QByteArray, capacityLine);
    std::vector<CDRow> rows;
    for (int i = 0; i < sizes.size(); ++i)
        rows.push_back(CDRow{"T" + QByteArray::number(i), sizes[i], "CD", "S" + QByteArray::number(i)});
    DesignedCD cd;
    makeFlat(cd, rows, capacity);
    const QList<QByteArray> lines = linesOf(written(cd));
    const int n = int(rows.size());
    // The lines after the rows move down with the row count: for two rows the rule is at 7, total
    // at 8, capacity at 9 and the star line at 10. value() gives an empty array past the end, so a
    // file that is too short fails the comparison instead of stopping the program.
    QCOMPARE(lines.value(5 + n), QByteArray(81, '-'));
    QCOMPARE(lines.value(6 + n), total);
    QCOMPARE(lines.value(7 + n), capacityLine);
    QCOMPARE(lines.value(8 + n), '#' + QByteArray(79, '*') + '#');
}

void TestSavedCDWriter::rootAloneEndsWithHeading()
{
    DesignedCD cd;
    makeFlat(cd, {CDRow{"T", "1.0", "CD", "S1"}}, 650);
    cd.tree.ResetTree(cd.cdLabel); // the row stays, the tree holds only its root
    // The root gets no line of its own, so with no nodes below it the heading is the last line.
    QVERIFY(written(cd).endsWith("#\r\nStructure Information:\r\n"));
}

void TestSavedCDWriter::captionsWrittenUnchanged()
{
    DesignedCD cd;
    makeFlat(cd, {CDRow{"A*B", "1.0", "CD", "S1"}}, 650);
    cd.tree.ResetTree(cd.cdLabel);
    CDNode* dir = cd.tree.addChild(cd.tree.root(), "Dir *1*", "D1");
    cd.tree.addChild(dir, "A*B", "S1");
    // A node line is id, caption and level joined by stars, with parents before their children.
    // Stars in a caption are not escaped: in "D1*Dir *1**0" the first and last star are the
    // separators and "Dir *1*" is the caption.
    QVERIFY(written(cd).endsWith("Structure Information:\r\nD1*Dir *1**0\r\nS1*A*B*1\r\n"));
}

void TestSavedCDWriter::headerTrimsClientAndLabel()
{
    DesignedCD cd;
    makeFlat(cd, {CDRow{"T", "1.0", "CD", "S1"}}, 650);
    cd.cdLabel = "  MY CD ";
    const QList<QByteArray> lines = linesOf(written(cd, '.', " \tNo  Name  "));
    // Trimming touches the ends only: the leading tab and the trailing blanks go, the two blanks
    // inside the name stay.
    QCOMPARE(lines.value(2), QByteArray("Client = No  Name"));
    QCOMPARE(lines.value(3), QByteArray("Label = MY CD"));
    QCOMPARE(lines.value(4), QByteArray("ID          | CD Name | Size(Mb) | Title"));
}

void TestSavedCDWriter::twoSavesAreIdentical()
{
    QTemporaryDir dir;
    DesignedCD cd;
    makeExample(cd, '.');
    QVERIFY(saveCD(cd, "No Name", dir.filePath("a.lrv"), kExampleDate, '.').ok());
    // The second and third saves start from the row order the save before them left, so equal
    // files also show that the order is rebuilt each time.
    QVERIFY(saveCD(cd, "No Name", dir.filePath("b.lrv"), kExampleDate, '.').ok());
    QVERIFY(saveCD(cd, "No Name", dir.filePath("a.lrv"), kExampleDate, '.').ok()); // replaces
    QCOMPARE(readAll(dir.filePath("a.lrv")), readAll(dir.filePath("b.lrv")));
    QCOMPARE(readAll(dir.filePath("a.lrv")), exampleFile());
}

void TestSavedCDWriter::capacityCheck_data()
{
    QTest::addColumn<QList<QByteArray>>("sizes");
    QTest::addColumn<qint32>("capacity");
    QTest::addColumn<char>("sep");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    // 600.5 + 49.5 is exactly 650, which needs no message. With a capacity of 651 the remainder is
    // written as "1", without the ".0" used in the file.
    QTest::newRow("exactly full") << QList<QByteArray>{"600.5", "49.5"} << 650 << '.' << int(CapacityCheck::Exact)
                                  << QString();
    QTest::newRow("one MB under") << QList<QByteArray>{"600.5", "49.5"} << 651 << '.' << int(CapacityCheck::Free)
                                  << QStringLiteral("Free = 1 Mb !!!");
    QTest::newRow("example over") << QList<QByteArray>{"650.0", "12.5", "3.25"} << 650 << '.'
                                  << int(CapacityCheck::Over) << QStringLiteral("Over = 15.75 Mb !!!");
    // The separator counts in both directions: the size texts are read with it and the difference
    // 665,75 - 650 = 15,75 is written with it.
    QTest::newRow("comma") << QList<QByteArray>{"650,0", "12,5", "3,25"} << 650 << ',' << int(CapacityCheck::Over)
                           << QStringLiteral("Over = 15,75 Mb !!!");
    // 1 - 0.0001 must read 0.9999, so four decimals have to survive without binary rounding noise.
    QTest::newRow("free fraction") << QList<QByteArray>{"0.0001"} << 1 << '.' << int(CapacityCheck::Free)
                                   << QStringLiteral("Free = 0.9999 Mb !!!");
    // A CD without rows is a state of its own and is not reported as 650 Mb free.
    QTest::newRow("no rows") << QList<QByteArray>{} << 650 << '.' << int(CapacityCheck::NoRows) << QString();
}

void TestSavedCDWriter::capacityCheck()
{
    QFETCH(QList<QByteArray>, sizes);
    QFETCH(qint32, capacity);
    QFETCH(char, sep);
    QFETCH(int, state);
    QFETCH(QString, message);
    std::vector<CDRow> rows;
    for (int i = 0; i < sizes.size(); ++i)
        rows.push_back(CDRow{"T" + QByteArray::number(i), sizes[i], "CD", "S" + QByteArray::number(i)});
    DesignedCD cd;
    makeFlat(cd, rows, capacity);
    const CapacityCheck check = checkCapacity(cd, sep);
    QCOMPARE(int(check.state), state);
    QCOMPARE(check.message, message);
}

void TestSavedCDWriter::emptyCDWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.lrv");
    DesignedCD cd;
    makeFlat(cd, {}, 650);
    const QList<QByteArray> before = snapshot(cd);
    const SaveResult result = saveCD(cd, "No Name", path, kExampleDate, '.');
    // Nothing to save is not a failure: there is no error text, no file is created, and the
    // snapshots show the CD as it was.
    QCOMPARE(result.status, SaveResult::NothingToSave);
    QVERIFY(result.error.isEmpty());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(snapshot(cd), before);
}

void TestSavedCDWriter::badSizeTextWritesNothing()
{
    DesignedCD cd;
    makeFlat(cd, {CDRow{"T", "12,5", "CD", "S1"}}, 650);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // "12,5" is no number when the separator is a point. The error must quote the text, and not
    // even the header may have reached the buffer.
    const std::optional<QString> error = writeSavedCD(buffer, cd, "No Name", kExampleDate, '.');
    QVERIFY(error);
    QVERIFY2(error->contains("12,5"), qPrintable(*error));
    QVERIFY(buffer.data().isEmpty());
    QCOMPARE(checkCapacity(cd, '.').state, CapacityCheck::Invalid);
}

namespace {

// A CD of `count` flat rows whose file is about count * 60 bytes.
void makeLarge(DesignedCD& cd, int count)
{
    std::vector<CDRow> rows;
    // CD names repeat every 100 rows, so rows 0 and 100 both get CD0, while titles and ids stay
    // unique.
    for (int i = 0; i < count; ++i)
        rows.push_back(CDRow{"Title number " + QByteArray::number(i), "1.5", "CD" + QByteArray::number(i % 100),
                             "S" + QByteArray::number(i + 1)});
    makeFlat(cd, rows, 650);
}

} // namespace

void TestSavedCDWriter::deviceFailing_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("limit"); // bytes accepted; negative: from the end of the whole file
    QTest::newRow("first write") << 3 << qint64(0);
    QTest::newRow("half-way, small file") << 3 << qint64(100);
    QTest::newRow("middle write of a large file") << 5000 << qint64(100000);
    // The device takes everything but the final byte, so the error comes at the very end of the
    // output and must still be returned.
    QTest::newRow("last byte of a large file") << 5000 << qint64(-1);
    QTest::newRow("last byte of a small file") << 3 << qint64(-1);
}

void TestSavedCDWriter::deviceFailing()
{
    QFETCH(int, rows);
    QFETCH(qint64, limit);
    DesignedCD cd;
    makeLarge(cd, rows);
    // The same CD is first written to memory to learn its length; a limit of -1 then becomes that
    // length minus one. Client, date and separator must match the call below, or the lengths would
    // differ.
    const qint64 whole = written(cd).size();
    if (limit < 0)
        limit += whole;
    FailingDevice device(limit);
    const std::optional<QString> error = writeSavedCD(device, cd, "No Name", kExampleDate, '.');
    QVERIFY(error);
    QCOMPARE(*error, QStringLiteral("No space left on device"));
    // The device must have taken exactly its limit, which shows that the writer offered all bytes
    // up to the point of failure.
    QCOMPARE(device.data.size(), limit);
}

// On other platforms the table gets no columns, so Qt Test calls the test once and that call
// reports the skip.
void TestSavedCDWriter::fileSizeLimitKeepsOldFile_data()
{
#ifdef Q_OS_UNIX
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("limit"); // negative: from the end of the whole file
    QTest::newRow("nothing fits") << 3 << qint64(0);
    QTest::newRow("small file, cut in its last buffer") << 3 << qint64(200);
    QTest::newRow("small file, one byte short") << 3 << qint64(-1);
    QTest::newRow("large file, cut in the middle") << 5000 << qint64(100000);
    // With a buffered file, a limit hit inside the last buffer shows only when that buffer is
    // flushed, after the write calls have already succeeded. Such a late error must also fail the
    // save.
    QTest::newRow("large file, cut in its last 16 KiB") << 5000 << qint64(-10000);
    QTest::newRow("large file, one byte short") << 5000 << qint64(-1);
#endif
}

void TestSavedCDWriter::fileSizeLimitKeepsOldFile()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a file size limit (POSIX setrlimit; platform-dependent)");
#else
    // A process file-size limit makes writes fail part-way as a full disk
    // does, for any user and on any file system.
    QFETCH(int, rows);
    QFETCH(qint64, limit);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.lrv");
    const QByteArray old = exampleFile();
    writeFile(path, old);
    DesignedCD cd;
    makeLarge(cd, rows);
    const qint64 whole = written(cd).size();
    if (limit < 0)
        limit += whole;

    SaveResult result;
    {
        // The limit holds for the whole process, so the block ends it right after the save, before
        // the checks read files and the test log is written.
        const FileSizeLimit cap(limit);
        result = saveCD(cd, "No Name", path, kExampleDate, '.');
    }
    QCOMPARE(result.status, SaveResult::Failed);
    QCOMPARE(result.error, saveFailedMessage());
    QVERIFY2(!result.detail.isEmpty(), "the system's reason goes with the message");
    QCOMPARE(readAll(path), old);
    // Hidden files are listed too, so a temporary file left behind would appear as a second name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.lrv"});
    // Sorting back by title belongs to a successful save; after a failed one the CD stays in
    // CD-name order.
    QCOMPARE(cd.comparison, Comparison::CDName);
#endif
}

void TestSavedCDWriter::fullFileSystemKeepsOldFile()
{
#ifndef Q_OS_LINUX
    QSKIP("needs a small tmpfs (Linux; platform-dependent)");
#else
    // A real full file system: a 64 KiB tmpfs, which only root can mount.
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath("small");
    QVERIFY(QDir().mkdir(mountPoint));
    // The mount is tried only as root. Even root may be refused, for instance in a container, and
    // that also counts as a skip.
    if (geteuid() != 0 || ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("mounting a small tmpfs needs root (machine-dependent)");
    // Declared after the temporary folder, so it is destroyed first: the tmpfs is unmounted before
    // the folder is deleted, also when a check returns early.
    const auto unmount = qScopeGuard([&] { ::umount(QFile::encodeName(mountPoint).constData()); });

    const QString path = mountPoint + "/old.lrv";
    const QByteArray old = exampleFile();
    writeFile(path, old);
    DesignedCD cd;
    makeLarge(cd, 2000); // about 120 KB, twice the file system
    const SaveResult result = saveCD(cd, "No Name", path, kExampleDate, '.');
    QCOMPARE(result.status, SaveResult::Failed);
    QCOMPARE(result.error, saveFailedMessage());
    // The detail is the system's own text, such as "No space left on device", so only the word is
    // looked for, in either case.
    QVERIFY2(result.detail.contains(QStringLiteral("space"), Qt::CaseInsensitive), qPrintable(result.detail));
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList{"old.lrv"});

    // With room again the same save goes through and reads as written.
    DesignedCD small;
    makeExample(small, '.');
    // A leftover temporary file would still take up room on the tmpfs and could make this save
    // fail too.
    QVERIFY(saveCD(small, "No Name", path, kExampleDate, '.').ok());
    QCOMPARE(readAll(path), exampleFile());
#endif
}

void TestSavedCDWriter::linesStayWhole()
{
    // A line break in a text would split its line: written as a blank.
    DesignedCD cd;
    // CR and LF each become one blank, so "\r\n" gives two. This holds for client, label, CD name,
    // title and the caption in the tree, and "C\nD" still counts as three characters of its
    // column.
    makeFlat(cd, {CDRow{"Two\r\nLines", "1.0", "C\nD", "S1"}}, 650);
    cd.cdLabel = "AB\r\nCD";
    const QList<QByteArray> lines = linesOf(written(cd, '.', "Very\nLong"));
    QCOMPARE(lines[2], QByteArray("Client = Very Long"));
    QCOMPARE(lines[3], QByteArray("Label = AB  CD"));
    QCOMPARE(lines[5], QByteArray("S1          | C D     |      1.0 | Two  Lines"));
    QCOMPARE(lines.last(), QByteArray("S1*Two  Lines*0"));
}

void TestSavedCDWriter::failedSaveKeepsOldFile()
{
    // The failure comes after the file was opened for writing: a size text
    // that is not a number.
    QTemporaryDir dir;
    const QString path = dir.filePath("old.lrv");
    const QByteArray old = "previous contents\r\n";
    writeFile(path, old);
    DesignedCD cd;
    // The rows start in neither title nor CD-name order, so finding CD1 first afterwards proves
    // that the save really sorted them.
    makeFlat(cd, {CDRow{"Zeta", "1.0", "CD2", "S2"}, CDRow{"Alpha", "x", "CD1", "S1"}}, 650);
    cd.comparison = Comparison::Title;

    const SaveResult result = saveCD(cd, "No Name", path, kExampleDate, '.');
    QCOMPARE(result.status, SaveResult::Failed);
    // The message is spelled out here, while other tests compare with saveFailedMessage(). The
    // same words appear whatever the cause, here a bad number; the detail field carries the
    // system's reason in other tests.
    QCOMPARE(result.error, QStringLiteral("You have no permission to save it to this location !!!"));
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.lrv"});
    // Left sorted by CD name.
    QCOMPARE(cd.comparison, Comparison::CDName);
    QCOMPARE(cd.rows[0].cdName, QByteArray("CD1"));
}

void TestSavedCDWriter::saveIntoMissingFolderFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("no/such/folder/cd.lrv");
    DesignedCD cd;
    makeExample(cd, '.');
    // saveCD does not create missing parent folders. The rows are in CD-name order afterwards
    // although no file could be opened.
    const SaveResult result = saveCD(cd, "No Name", path, kExampleDate, '.');
    QCOMPARE(result.status, SaveResult::Failed);
    QCOMPARE(result.error, saveFailedMessage());
    QVERIFY(!result.detail.isEmpty());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(cd.comparison, Comparison::CDName);
    QCOMPARE(cd.rows[0].cdName, QByteArray("CD001"));
}

void TestSavedCDWriter::saveIntoReadOnlyFolderKeepsOldFile()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("ro");
    QVERIFY(QDir().mkdir(folder));
    const QByteArray old = exampleFile() + "old tail\r\n";
    // A save that cannot create its temporary file beside the old one. A
    // read-only folder does that for an ordinary user; a name at the file
    // system's length limit does it for every user, root included.
    const QString shortPath = folder + "/cd.lrv";
    // 246 letters and ".lrv" make 250 bytes, within the usual limit of 255, so the old file can be
    // created while a temporary name more than five characters longer cannot.
    const QString longPath = folder + "/" + QString(246, QLatin1Char('c')) + ".lrv";
    writeFile(shortPath, old);
    writeFile(longPath, old);
    // Write permission is taken away only after both old files exist.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // Without write permission the temporary folder could not delete its contents, so it is given
    // back on every way out of the test.
    const auto restore =
        qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    bool privileged = false;
    {
        // Root is not held back by permission bits, so a real attempt decides. The probe is
        // removed because the final count expects two files.
        QFile probe(folder + "/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            privileged = true;
        }
    }
    // A privileged user could save to the short path, so only the long one is tried then. Each
    // turn builds a new CD, since a failed save leaves its rows sorted and would hide whether the
    // next one sorts.
    for (const QString& path : privileged ? QStringList{longPath} : QStringList{shortPath, longPath}) {
        DesignedCD cd;
        makeExample(cd, '.');
        const SaveResult result = saveCD(cd, "No Name", path, kExampleDate, '.');
        QCOMPARE(result.status, SaveResult::Failed);
        QCOMPARE(readAll(path), old);
        QCOMPARE(cd.comparison, Comparison::CDName);
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

QTEST_GUILESS_MAIN(TestSavedCDWriter)
#include "tst_savedcdwriter.moc"
