// The demo path of the catalogue maker: a JSON description in, a catalogue
// folder out, read back through the core's own reader.
#include "core/catalogue/catalogue.h"
#include "core/catalogue/fileerror.h"
#include "tools/maker/catalogmaker.h"
#include "tools/maker/jpegwriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace lorvo;

namespace {

// A file that cannot be opened reads as empty, so a missing picture fails the startsWithSoi()
// checks instead of needing one of its own.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool startsWithSoi(const QByteArray& bytes)
{
    // The casts matter where char is signed: there the byte 0xFF is -1 and would never equal 255.
    return bytes.size() > 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8;
}

void writeJson(const QString& path, const QJsonObject& o)
{
    // f closes at the end of this function, so the whole text is on disk before the maker opens
    // it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(o).toJson());
}

QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject o;
    for (const auto& [key, value] : fields)
        o.insert(key, value);
    return o;
}

// Three categories (one of albums), four titles showing every picture kind and
// both ways of giving a size, one album with two melodies.
QJsonObject smallDescription()
{
    // The order of the entries is part of the fixture: the rows of
    // badDescriptionWritesNothing_data() address them by index, such as software[1] for code 102
    // and melodies[1] for code 7002.
    QJsonObject d;
    d["categories"] =
        QJsonArray{object({{"id", 10}, {"name", "UTILITIES"}, {"type", 1}}), object({{"id", 20}, {"name", "GAMES"}}),
                   object({{"id", 30}, {"name", "MUSIC ALBUMS"}, {"type", 2}})};
    // Titles 101 and 301 leave the picture out and get a generated one, 102 asks for none, and -5
    // names a file relative to the folder of the JSON. The negative code also checks that the sign
    // survives in the record and in the picture's file name.
    d["software"] = QJsonArray{object({{"code", 101},
                                       {"title", "DISK SWEEPER"},
                                       {"size", "12.5"},
                                       {"cdName", "LV-UTL-01"},
                                       {"categoryId", 10},
                                       {"year", 2001},
                                       {"comments", QString::fromUtf8("Caf\u00e9 edition.")}}),
                               object({{"code", 102},
                                       {"title", "NO PICTURE HERE"},
                                       {"size", 4200},
                                       {"cdName", "LV-UTL-01"},
                                       {"categoryId", 10},
                                       {"year", 1999},
                                       {"picture", "none"}}),
                               object({{"code", -5},
                                       {"title", "OWN PICTURE"},
                                       {"size", "650"},
                                       {"cdName", "LV-GAM-01"},
                                       {"categoryId", 20},
                                       {"year", 2003},
                                       {"picture", "pics/own.jpg"}}),
                               object({{"code", 301},
                                       {"title", "HARBOUR LIGHTS"},
                                       {"size", "9.25"},
                                       {"cdName", "LV-MUS-01"},
                                       {"categoryId", 30},
                                       {"year", 2000}})};
    d["melodies"] =
        QJsonArray{object({{"code", 7001}, {"albumCode", 301}, {"title", "Salt on the Window"}, {"size", "4.5"}}),
                   object({{"code", 7002}, {"albumCode", 301}, {"title", "Northern Tide"}, {"size", 47500}})};
    // Seven entries, the last of them a number: other counts and a last entry such as "700 MB" are
    // refused.
    d["info"] = QJsonArray{"Owner Ltd.", "Street 1", "mail@owner.example", "www.owner.example", "+00 1", "v1", "700"};
    d["remarks"] = "{\\rtf1\\ansi Hello \\b bold\\b0 .\\par}";
    return d;
}

} // namespace

// Each test writes a description, runs the maker on it and inspects the output folder. Qt Test
// calls init() before every test function and every data row, so no run sees the files of another.
class TestDescriptionMaker : public QObject {
    Q_OBJECT

private slots:
    void init();
    void recordsReadBack();
    void picturesByKind();
    void infoAndRemarks();
    void remarksFromFile();
    void badDescriptionWritesNothing_data();
    void badDescriptionWritesNothing();
    void jpegErrorsBecomeFileErrors();
    void checkedInDemo();

private:
    void writeOwnPicture();

    // Replacing the pointer in init() deletes the previous folder with all its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_json;
    QString m_out;
    // The exact bytes written to own.jpg, kept so that picturesByKind() can prove the copy is
    // identical.
    QByteArray m_ownPicture;
};

void TestDescriptionMaker::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_json = m_dir->filePath("desc/demo.json");
    // Just a path at this point: the folder is not created, so the maker has to do that itself,
    // except where a test makes it first.
    m_out = m_dir->filePath("out");
    // Creates desc as well as pics. It must come before writeOwnPicture() and writeJson(), since
    // opening a file for writing does not create its folder.
    QVERIFY(QDir().mkpath(m_dir->filePath("desc/pics")));
    writeOwnPicture();
}

void TestDescriptionMaker::writeOwnPicture()
{
    QImage image(20, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Uses the maker's own encoder, so the file is a real JPEG and passes the maker's check of
    // supplied pictures.
    m_ownPicture = maker::encodeJpeg(image, 90, "own.jpg");
    QFile f(m_dir->filePath("desc/pics/own.jpg"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(m_ownPicture);
}

void TestDescriptionMaker::recordsReadBack()
{
    writeJson(m_json, smallDescription());
    // From here on the test knows the data only through Catalogue, so writer and reader have to
    // agree on the record layout.
    maker::writeFromDescription(m_json, m_out);
    const Catalogue c(m_out);

    const std::vector<TCategoryRecord> categories = c.readCategories();
    QCOMPARE(categories.size(), size_t(3));
    QCOMPARE(categories[0].Id, 10);
    QCOMPARE(categories[0].Name, QByteArray("UTILITIES"));
    QCOMPARE(categories[0].Type, 1);
    QCOMPARE(categories[1].Type, 1); // type defaults to an ordinary category
    QCOMPARE(categories[2].Name, QByteArray("MUSIC ALBUMS"));
    QCOMPARE(categories[2].Type, 2);

    const auto sweeper = c.FindSoftware(101);
    QVERIFY(sweeper);
    QCOMPARE(sweeper->Title, QByteArray("DISK SWEEPER"));
    // Sizes are kept in ten-thousandths of a megabyte: 12.5 * 10000 = 125000.
    QCOMPARE(sweeper->Size, qint64(125000)); // "12.5" MB
    QCOMPARE(sweeper->CDName, QByteArray("LV-UTL-01"));
    QCOMPARE(sweeper->CategoryId, 10);
    QCOMPARE(sweeper->Year, quint16(2001));
    QCOMPARE(sweeper->Comments, QByteArray("Caf\xe9 edition.")); // Windows-1252 on disk

    QCOMPARE(c.FindSoftware(102)->Size, qint64(4200)); // a number is ten-thousandths
    // The text "650" is megabytes, so 650 * 10000 = 6500000, although it has no decimal point.
    QCOMPARE(c.FindSoftware(-5)->Size, qint64(6500000));
    // Comments left out of the description come back as empty text.
    QCOMPARE(c.FindSoftware(102)->Comments, QByteArray());

    const auto tide = c.FindMelody(7002);
    QVERIFY(tide);
    QCOMPARE(tide->AlbumCode, 301);
    QCOMPARE(tide->Title, QByteArray("Northern Tide"));
    QCOMPARE(tide->Size, qint64(47500));
    QCOMPARE(c.FindMelody(7001)->Size, qint64(45000));
    // 101 is the code of a title, so a melody search must not find it.
    QVERIFY(!c.FindMelody(101));
}

void TestDescriptionMaker::picturesByKind()
{
    // A picture left by an earlier run must not survive for a title that has none.
    QVERIFY(QDir().mkpath(m_out));
    // The path comes from the Catalogue class, so the old file lies exactly where the maker has to
    // look for it.
    QFile stale(Catalogue(m_out).picturePath(102));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    // Closed before the maker runs, so the old bytes are on disk and no open handle gets in the
    // way of removing the file.
    stale.close();

    writeJson(m_json, smallDescription());
    maker::writeFromDescription(m_json, m_out);
    const Catalogue c(m_out);

    const QByteArray generated = readAll(c.picturePath(101));
    QVERIFY(startsWithSoi(generated));
    QImage decoded;
    // The SOI bytes prove only how the file begins; decoding it shows that the rest is a complete
    // picture too.
    QVERIFY(decoded.loadFromData(generated, "JPG"));
    QCOMPARE(decoded.size(), QSize(300, 400));
    QVERIFY(startsWithSoi(readAll(c.picturePath(301))));

    QVERIFY(!QFile::exists(c.picturePath(102)));
    // Compared byte for byte, because decoding and encoding again would change a JPEG even if it
    // looked the same.
    QCOMPARE(readAll(c.picturePath(-5)), m_ownPicture); // "-5.jpg", copied as it is
    QVERIFY(QFile::exists(m_out + "/-5.jpg"));

    const QByteArray placeholder = readAll(c.placeholderPath());
    QVERIFY(startsWithSoi(placeholder));
    QVERIFY(decoded.loadFromData(placeholder, "JPG"));
}

void TestDescriptionMaker::infoAndRemarks()
{
    writeJson(m_json, smallDescription());
    maker::writeFromDescription(m_json, m_out);
    const Catalogue c(m_out);
    const InfoLines info = c.readInfo();
    QCOMPARE(info.lines.size(), 7);
    // line() counts from 1, so line(1) is the first entry of the array and line(7) the last.
    QCOMPARE(info.line(1), QByteArray("Owner Ltd."));
    QCOMPARE(info.line(5), QByteArray("+00 1"));
    QCOMPARE(info.line(7), QByteArray("700"));
    QCOMPARE(readAll(c.filePath(kRemarksFile)), QByteArray("{\\rtf1\\ansi Hello \\b bold\\b0 .\\par}"));
}

void TestDescriptionMaker::remarksFromFile()
{
    // The escaped accent and the final line break are there to show any conversion of the text:
    // the file must arrive unchanged.
    const QByteArray rtf = "{\\rtf1\\ansi caf\\'e9\\par}\r\n";
    QFile f(m_dir->filePath("desc/notes.rtf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(rtf);
    f.close();
    QJsonObject d = smallDescription();
    // This time the value is a file name, not RTF text. The file lies beside the JSON in desc, not
    // in the working directory, so the name has to be resolved against the description's folder.
    d["remarks"] = "notes.rtf";
    writeJson(m_json, d);
    maker::writeFromDescription(m_json, m_out);
    QCOMPARE(readAll(Catalogue(m_out).filePath(kRemarksFile)), rtf);
}

// Each row spoils one value of the valid description. With an index of 0 or more, key is replaced
// inside that entry of the section; with -1 the whole section is replaced and key is unused.
// expected is a part of the error text, enough to show that the intended check refused it.
void TestDescriptionMaker::badDescriptionWritesNothing_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");

    // One character more than the 75 a title may have.
    const QString tooLong(76, QLatin1Char('A'));
    QTest::newRow("title of 76 characters")
        << "software" << 0 << "title" << QJsonValue(tooLong) << "software[0].title: longer than 75";
    QTest::newRow("CD name of 12 characters")
        << "software" << 1 << "cdName" << QJsonValue("ABCDEFGHIJKL") << "software[1].cdName";
    // 101 is already the code of software[0], so giving it to software[1] makes the pair.
    QTest::newRow("duplicate code") << "software" << 1 << "code" << QJsonValue(101) << "occurs twice";
    QTest::newRow("unknown category") << "software" << 0 << "categoryId" << QJsonValue(99) << "category 99";
    // A decimal comma is refused, not read as 12 or 125.
    QTest::newRow("size not a number") << "software" << 0 << "size" << QJsonValue("12,5") << "not a size";
    QTest::newRow("fractional ten-thousandths") << "software" << 0 << "size" << QJsonValue(1.5) << "whole number";
    // The year is read back as a 16-bit number, which ends at 65535; 70000 would otherwise wrap to
    // 4464.
    QTest::newRow("year out of range") << "software" << 0 << "year" << QJsonValue(70000) << "year";
    QTest::newRow("missing picture file")
        << "software" << 0 << "picture" << QJsonValue("pics/nothere.jpg") << "nothere.jpg";
    // demo.json is the description itself. It exists in the right folder, so the refusal has to
    // come from its content and not from a missing file.
    QTest::newRow("picture that is no JPEG") << "software" << 0 << "picture" << QJsonValue("demo.json") << "not a JPEG";
    QTest::newRow("melody of an unknown album") << "melodies" << 1 << "albumCode" << QJsonValue(999) << "album 999";
    QTest::newRow("category name of 24 characters")
        << "categories" << 2 << "name" << QJsonValue(QString(24, QLatin1Char('M'))) << "longer than 23";
    // The sixth entry is a valid number, so the count of lines is the one thing wrong here.
    QTest::newRow("six info lines") << "info" << -1 << "" << QJsonValue(QJsonArray{"a", "b", "c", "d", "e", "700"})
                                    << "seven lines";
    QTest::newRow("capacity not a number")
        << "info" << -1 << "" << QJsonValue(QJsonArray{"a", "b", "c", "d", "e", "f", "700 MB"}) << "capacity";
    QTest::newRow("remarks file missing") << "remarks" << -1 << "" << QJsonValue("gone.rtf") << "gone.rtf";
}

void TestDescriptionMaker::badDescriptionWritesNothing()
{
    QFETCH(QString, section);
    QFETCH(int, index);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);

    QJsonObject d = smallDescription();
    if (index < 0) {
        d[section] = value;
    } else {
        // toArray() and toObject() return copies, so the changed item has to be put back into the
        // array and the array back into d. Without both steps the description would stay valid and
        // the test would end in "no error".
        QJsonArray items = d[section].toArray();
        QJsonObject item = items[index].toObject();
        item[key] = value;
        items[index] = item;
        d[section] = items;
    }
    writeJson(m_json, d);
    try {
        maker::writeFromDescription(m_json, m_out);
        QFAIL("no error");
    } catch (const FileError& e) {
        // File name and description are joined because the expected text may be in either, as with
        // a missing file whose name is the message.
        const QString text = e.fileName() + QLatin1Char(' ') + e.description();
        QVERIFY2(text.contains(expected), qPrintable(text));
    }
    // Checked before the first file is written.
    QVERIFY(!QFile::exists(Catalogue(m_out).filePath(kMainFile)));
    // Both files are checked, so the test does not rest on which of them the maker writes first.
    QVERIFY(!QFile::exists(Catalogue(m_out).filePath(kCategoryFile)));
}

void TestDescriptionMaker::jpegErrorsBecomeFileErrors()
{
    // libjpeg refuses both; its default handler would have ended the process.
    const QList<QImage> refused = {QImage(), QImage(70000, 1, QImage::Format_RGB32)};
    for (const QImage& image : refused) {
        try {
            maker::encodeJpeg(image, 85, "x.jpg");
            QFAIL("no error");
        } catch (const FileError& e) {
            QCOMPARE(e.fileName(), QString("x.jpg"));
            QVERIFY(!e.description().isEmpty());
        }
    }
    // And the encoder still works afterwards.
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::red);
    QImage back;
    QVERIFY(back.loadFromData(maker::encodeJpeg(small, 85, "y.jpg"), "JPG"));
    QCOMPARE(back.size(), QSize(8, 8));
}

void TestDescriptionMaker::checkedInDemo()
{
    // Looks the file up from the place of this source, so the test does not depend on the working
    // directory; the result is empty when nothing is found.
    const QString demo = QFINDTESTDATA("../../tools/demo/demo.json");
    QVERIFY(!demo.isEmpty());
    maker::writeFromDescription(demo, m_out);
    const Catalogue c(m_out);

    // Filled first, because the melody pass below needs it together with titles to decide whether
    // an album code is valid.
    QSet<qint32> albumCategories;
    const std::vector<TCategoryRecord> categories = c.readCategories();
    QVERIFY(categories.size() >= 6);
    for (const TCategoryRecord& cat : categories)
        if (cat.Type == 2)
            albumCategories.insert(cat.Id);
    QCOMPARE(albumCategories.size(), 1);

    QHash<qint32, TSoftwareRecord> titles;
    int withoutPicture = 0;
    int longCDNames = 0;
    forEachRecord(c.filePath(kMainFile), kSoftwareRecordSize, [&](const char* r) {
        const TSoftwareRecord s = decodeSoftware(r);
        titles.insert(s.Code, s);
        // The saved-CD file keeps 7 characters of a CD name: a demo name
        // must survive a save and an open.
        if (s.CDName.size() > 7)
            qWarning() << "CD name longer than a saved CD keeps:" << s.CDName;
        // The comparison adds 0 or 1. Names are counted and logged instead of failing at once, so
        // one run shows all that are too long.
        longCDNames += s.CDName.size() > 7;
        if (!QFile::exists(c.picturePath(s.Code)))
            ++withoutPicture;
        return true;
    });
    // The hash is keyed by code, so this counts distinct codes and a repeated code would not help
    // to reach 120.
    QVERIFY(titles.size() >= 120);
    QCOMPARE(longCDNames, 0);
    QVERIFY(withoutPicture >= 1 && withoutPicture <= 10);

    QHash<qint32, int> melodiesPerAlbum;
    forEachRecord(c.filePath(kMelodyFile), kMelodyRecordSize, [&](const char* r) {
        const TMelodyRecord m = decodeMelody(r);
        // The end test must come first: album is dereferenced only when the title was found.
        // Melodies without a title, or whose title is in an ordinary category, are gathered under
        // -1.
        const auto album = titles.constFind(m.AlbumCode);
        if (album == titles.constEnd() || !albumCategories.contains(album->CategoryId))
            melodiesPerAlbum[-1]++;
        else
            melodiesPerAlbum[m.AlbumCode]++;
        return true;
    });
    QVERIFY(!melodiesPerAlbum.contains(-1)); // every melody belongs to an album title
    QVERIFY(melodiesPerAlbum.size() >= 8);
    // as_const keeps the range loop from detaching the hash, which would copy it.
    for (int count : std::as_const(melodiesPerAlbum))
        QVERIFY(count >= 8 && count <= 15);

    for (const TSoftwareRecord& s : std::as_const(titles)) {
        QCOMPARE(s.Title, s.Title.toUpper());
        // The upper limit is 650 MB: 650 * 10000 = 6500000.
        QVERIFY2(s.Size > 0 && s.Size <= 6500000, s.Title.constData());
    }
    QCOMPARE(c.readInfo().line(7), QByteArray("700"));
    QVERIFY(QFile::exists(c.filePath(kRemarksFile)));
}

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestDescriptionMaker)
#include "tst_descriptionmaker.moc"
