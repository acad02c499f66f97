// Opening a file for reading and reading it whole within a bound, with the
// failures told as FileError.
#include "core/catalogue/fileread.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

using namespace lorvo;

Q_DECLARE_METATYPE(lorvo::Oversize)

namespace {

// A device that cannot tell its size in advance, as a pipe.
class Pipe : public QIODevice {
public:
    explicit Pipe(QByteArray data) : m_data(std::move(data)) {}
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* to, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_data.size() - m_at);
        std::memcpy(to, m_data.constData() + m_at, size_t(n));
        m_at += qsizetype(n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qsizetype m_at = 0;
};

} // namespace

class TestFileRead : public QObject {
    Q_OBJECT

private slots:
    void bounded_data()
    {
        QTest::addColumn<int>("fileBytes");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<Oversize>("oversize");
        QTest::addColumn<int>("keptBytes");
        QTest::addColumn<bool>("over");
        QTest::newRow("empty") << 0 << 10 << Oversize::Cut << 0 << false;
        QTest::newRow("under the bound") << 9 << 10 << Oversize::Cut << 9 << false;
        QTest::newRow("at the bound") << 10 << 10 << Oversize::Refuse << 10 << false;
        QTest::newRow("one over, cut") << 11 << 10 << Oversize::Cut << 10 << true;
        QTest::newRow("one over, refused") << 11 << 10 << Oversize::Refuse << 0 << true;
        // Several chunks, so the chunked loop meets the bound inside one.
        QTest::newRow("chunks, cut") << int(3 * kChunkBytes + 7) << int(2 * kChunkBytes + 3) << Oversize::Cut
                                     << int(2 * kChunkBytes + 3) << true;
        QTest::newRow("chunks, whole") << int(3 * kChunkBytes + 7) << int(4 * kChunkBytes) << Oversize::Refuse
                                       << int(3 * kChunkBytes + 7) << false;
    }
    void bounded()
    {
        QFETCH(int, fileBytes);
        QFETCH(int, maxBytes);
        QFETCH(Oversize, oversize);
        QFETCH(int, keptBytes);
        QFETCH(bool, over);
        QByteArray content(fileBytes, Qt::Uninitialized);
        for (int i = 0; i < fileBytes; ++i)
            content[i] = char(i * 7 + i / 251);
        QTemporaryDir dir;
        const QString path = dir.filePath("f.bin");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
        out.close();

        const WholeFile file = readWholeFile(path, maxBytes, oversize);
        QCOMPARE(file.oversize, over);
        QCOMPARE(file.bytes, content.left(keptBytes));

        // A device that does not know its size is cut or refused after the fact.
        Pipe pipe(content);
        QVERIFY(pipe.open(QIODevice::ReadOnly));
        const WholeFile fromDevice = readWhole(pipe, QStringLiteral("pipe"), maxBytes, oversize);
        QCOMPARE(fromDevice.oversize, over);
        QCOMPARE(fromDevice.bytes, content.left(keptBytes));
    }

    // A file far over the bound is refused by its size, before anything is read.
    void refusedBySize()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.bin");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.resize(qint64(1) << 32)); // sparse: takes no room on the disk
        out.close();
        const WholeFile file = readWholeFile(path, 1000, Oversize::Refuse);
        QVERIFY(file.oversize);
        QVERIFY(file.bytes.isEmpty());
    }

    void failures()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("missing.txt");
        try {
            readWholeFile(missing, 10, Oversize::Cut);
            QFAIL("a missing file was read");
        } catch (const FileError& e) {
            QCOMPARE(e.fileName(), missing);
            QCOMPARE(e.operation(), FileError::Operation::Open);
            QVERIFY(!e.description().isEmpty());
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("Cannot open file \"%1\".").arg(QDir::toNativeSeparators(missing))),
                     qPrintable(e.message()));
        }
        QFile file(missing);
        QVERIFY_THROWS_EXCEPTION(FileError, openForReading(file));

        // A device that fails while it is read.
        QBuffer closed;
        QVERIFY_THROWS_EXCEPTION(FileError, readWhole(closed, QStringLiteral("closed"), 10, Oversize::Cut));
    }
};

QTEST_APPLESS_MAIN(TestFileRead)
#include "tst_fileread.moc"
