/*
 * Checks the JPEG loader on pictures that test helpers encode at run time, so nearly every case
 * works from bytes in memory. The slots come in pairs: a slot ending in _data fills a table, and
 * Qt Test runs the slot of the same name once for each row. The cases go from full-size decoding
 * through the choice of a reduced scale to damaged bytes and loading by path. The loader reports
 * failure inside the LoadedPicture it returns, so the error tests look at ok(), image and error
 * and catch no exception.
 */
#include "readers/jpegloader.h"
#include "tests/support/gui/testjpeg.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace lorvo;
using namespace lorvo::test;

// Lets a JpegKind travel in a QVariant, as the table's columns do. The macro has to stand outside
// every namespace, hence the full name of the type.
Q_DECLARE_METATYPE(lorvo::test::JpegKind)

class TestJpegLoader : public QObject {
    Q_OBJECT
private slots:
    void decodesEachKind_data();
    void decodesEachKind();
    void coveringScale_data();
    void coveringScale();
    void decodesAtSmallestCoveringScale_data();
    void decodesAtSmallestCoveringScale();
    void badDataGivesMessage_data();
    void badDataGivesMessage();
    void missingFileNamesFileAndReason();
};

void TestJpegLoader::decodesEachKind_data()
{
    QTest::addColumn<JpegKind>("kind");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    QTest::newRow("rgb") << JpegKind::Rgb << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("progressive") << JpegKind::Progressive << QColor(Qt::green) << QColor(Qt::white);
    // Both colours are grays, so a file without colour channels can still give them back.
    QTest::newRow("gray") << JpegKind::Gray << QColor(Qt::black) << QColor(200, 200, 200);
    // The four-ink picture must come back in the same RGB colours that went into the encoder.
    QTest::newRow("adobe cmyk") << JpegKind::AdobeCmyk << QColor(Qt::red) << QColor(Qt::blue);
}

void TestJpegLoader::decodesEachKind()
{
    QFETCH(JpegKind, kind);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    const QByteArray jpeg = encodeJpeg(solidImage(64, 48, left, right), kind);
    QVERIFY(!jpeg.isEmpty());
    // An invalid QSize() stands for no box, which asks for the full size.
    const LoadedPicture p = decodeJpeg(jpeg, QSize(), false, "pic.jpg");
    QVERIFY2(p.ok(), qPrintable(p.error));
    QCOMPARE(p.image.size(), QSize(64, 48));
    QCOMPARE(p.naturalSize, QSize(64, 48));
    // JPEG is lossy, so colours are compared with a tolerance. The sample points lie 8 pixels from
    // the left and right edges, well away from the middle at x = 32, where the two colours could
    // mix.
    QVERIFY2(closeTo(p.image.pixel(8, 24), left), qPrintable(QColor(p.image.pixel(8, 24)).name()));
    QVERIFY2(closeTo(p.image.pixel(56, 24), right), qPrintable(QColor(p.image.pixel(56, 24)).name()));
}

void TestJpegLoader::coveringScale_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<int>("eighths");
    // 1/8 of 4000 x 3000 is 500 x 375, which already covers 99 x 74, so the smallest step wins.
    QTest::newRow("big into box") << QSize(4000, 3000) << QSize(99, 74) << 1;
    QTest::newRow("exact half") << QSize(800, 600) << QSize(400, 300) << 4;
    // 4/8 is 400 pixels wide, one short of 401; 5/8 gives 500 x 375.
    QTest::newRow("one pixel over half") << QSize(800, 600) << QSize(401, 300) << 5;
    // 1/8 would do for the width, but 4/8 is only 300 high, one short of 301. Both sides must be
    // covered.
    QTest::newRow("height decides") << QSize(800, 600) << QSize(100, 301) << 5;
    QTest::newRow("rounding up counts") << QSize(801, 601) << QSize(101, 76) << 1; // ceil(801/8) = 101
    // Not even 8/8 covers this target; the scale stops there and does not enlarge.
    QTest::newRow("smaller than target") << QSize(100, 100) << QSize(200, 200) << 8;
    QTest::newRow("same size") << QSize(640, 480) << QSize(640, 480) << 8;
}

void TestJpegLoader::coveringScale()
{
    QFETCH(QSize, natural);
    QFETCH(QSize, target);
    QFETCH(int, eighths);
    QCOMPARE(coveringScaleEighths(natural, target), eighths);
}

void TestJpegLoader::decodesAtSmallestCoveringScale_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("enlarge");
    QTest::addColumn<QSize>("decoded");
    // Fitted into the box: 99 x 74; 1/8 gives 500 x 375.
    QTest::newRow("4000x3000 into 99x134") << QSize(4000, 3000) << QSize(99, 134) << true << QSize(500, 375);
    // Fitted 600 x 450: 3/8 of 1600 x 1200.
    QTest::newRow("1600x1200 into 600x600") << QSize(1600, 1200) << QSize(600, 600) << true << QSize(600, 450);
    // Fitted 601 x 451 needs 4/8 (3/8 gives 600 x 450).
    QTest::newRow("1600x1200 into 601x700") << QSize(1600, 1200) << QSize(601, 700) << true << QSize(800, 600);
    // The enlarge flag changes the size shown, not the size decoded: this row and the next both
    // expect the file's own 40 x 60.
    QTest::newRow("small, full screen") << QSize(40, 60) << QSize(800, 600) << false << QSize(40, 60);
    QTest::newRow("small, enlarged in box") << QSize(40, 60) << QSize(99, 134) << true << QSize(40, 60);
    QTest::newRow("no box: full size") << QSize(1000, 700) << QSize() << true << QSize(1000, 700);
}

void TestJpegLoader::decodesAtSmallestCoveringScale()
{
    QFETCH(QSize, natural);
    QFETCH(QSize, box);
    QFETCH(bool, enlarge);
    QFETCH(QSize, decoded);
    const QByteArray jpeg = encodeJpeg(solidImage(natural.width(), natural.height(), Qt::darkCyan));
    const LoadedPicture p = decodeJpeg(jpeg, box, enlarge, "pic.jpg");
    QVERIFY2(p.ok(), qPrintable(p.error));
    QCOMPARE(p.naturalSize, natural);
    QCOMPARE(p.image.size(), decoded);
    QVERIFY(closeTo(p.image.pixel(decoded.width() / 2, decoded.height() / 2), Qt::darkCyan));
    // At full scale the decoded picture may be smaller than what is shown, as with 40 x 60
    // enlarged into a box, so the check covers reduced decodes only.
    if (box.isValid() && p.scaleEighths < 8) {
        // Still covers what is shown, and one step smaller would not.
        const QSize shown = fittedSize(natural, box, enlarge);
        QVERIFY(p.image.width() >= shown.width() && p.image.height() >= shown.height());
        if (p.scaleEighths > 1) {
            const int n = p.scaleEighths - 1;
            // Adding 7 before dividing by 8 rounds up. For 1600 x 1200 into 601 x 700 the decode
            // is at 4/8, so n is 3 and the width (4800 + 7) / 8 = 600, below the 601 needed.
            const QSize smaller((natural.width() * n + 7) / 8, (natural.height() * n + 7) / 8);
            QVERIFY(smaller.width() < shown.width() || smaller.height() < shown.height());
        }
    }
}

void TestJpegLoader::badDataGivesMessage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected"); // part of the message

    const QByteArray good = encodeJpeg(solidImage(256, 256, Qt::red, Qt::yellow));
    // Each case changes its own copy; a QByteArray detaches when written to, so the good bytes
    // stay intact for the rows that follow.
    QByteArray huge = good;
    setDeclaredSize(huge, 65000, 65000);
    QByteArray bomb = good;
    setDeclaredSize(bomb, 20000, 20000);
    QByteArray zeroWidth = good;
    setDeclaredSize(zeroWidth, 0, 256);
    QByteArray precision = good;
    // The marker and the segment length take two bytes each, so the sample precision is the byte
    // at offset 4 of the frame header.
    precision[findStartOfFrame(precision) + 4] = char(12);
    // A marker in the middle of the scan data: the rest of the picture is lost.
    QByteArray damaged = good;
    // 0xFF 0xD9 is the end-of-image marker, so the data seems to stop halfway.
    damaged[damaged.size() / 2] = char(0xFF);
    damaged[damaged.size() / 2 + 1] = char(0xD9);

    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("not a jpeg") << QByteArray("GIF89a plain text, not a picture") << "Not a JPEG file";
    QTest::newRow("truncated half") << good.left(good.size() / 2) << "Premature end of JPEG file";
    QTest::newRow("truncated header") << good.left(30) << "JPEG";
    QTest::newRow("huge declared size") << huge << "65000 x 65000";
    QTest::newRow("decompression bomb") << bomb << "20000 x 20000";
    QTest::newRow("zero width") << zeroWidth << "Empty JPEG image";
    QTest::newRow("12-bit precision") << precision << "precision 12";
    QTest::newRow("marker inside the scan") << damaged << "Corrupt JPEG data";
}

void TestJpegLoader::badDataGivesMessage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const LoadedPicture p = decodeJpeg(bytes, QSize(99, 134), true, "77.jpg");
    QVERIFY(!p.ok());
    // A failed decode hands out no partial picture, even when the first half of the data was good.
    QVERIFY(p.image.isNull());
    QVERIFY2(p.error.contains("77.jpg"), qPrintable(p.error));
    QVERIFY2(p.error.contains(expected, Qt::CaseInsensitive), qPrintable(p.error));
}

void TestJpegLoader::missingFileNamesFileAndReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("123.jpg");
    // Opening the same missing path here fetches the system's own wording of the reason, so the
    // test does not depend on the language or platform.
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    const LoadedPicture p = loadJpegFile(path, QSize(99, 134), true);
    QVERIFY(!p.ok());
    // The message shows the path with the platform's separators, which are backslashes on Windows.
    QVERIFY2(p.error.contains(QDir::toNativeSeparators(path)), qPrintable(p.error));
    QVERIFY2(p.error.contains(probe.errorString()), qPrintable(p.error));

    // And a file that is there decodes through the same call.
    QVERIFY(writeFile(path, encodeJpeg(solidImage(30, 20, Qt::blue))));
    const LoadedPicture q = loadJpegFile(path, QSize(), false);
    QVERIFY2(q.ok(), qPrintable(q.error));
    QCOMPARE(q.image.size(), QSize(30, 20));
}

QTEST_MAIN(TestJpegLoader)
#include "tst_jpegloader.moc"
