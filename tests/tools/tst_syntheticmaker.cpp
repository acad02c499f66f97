// Synthetic catalogues for benchmarks: deterministic, well-formed, and with the
// shape the benchmarks rely on (album melodies, filter hit rates).
#include "core/catalogue/catalogue.h"
#include "tools/maker/catalogmaker.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <numeric>
#include <stdexcept>

using namespace lorvo;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Large enough for the statistical checks and quick to write. Fields not set here keep the
// defaults of SyntheticOptions, so the tests compare with o.categories and the like instead of
// fixed numbers.
maker::SyntheticOptions smallOptions()
{
    maker::SyntheticOptions o;
    o.titles = 2000;
    o.melodies = 5000;
    o.seed = 7;
    return o;
}

// The files that sameOptionsSameBytes() compares between two runs; a new catalogue file needs an
// entry here to be covered.
const char* const kFiles[] = {kMainFile, kCategoryFile, kMelodyFile, kInfoFile, kRemarksFile, kPlaceholderPicture};

} // namespace

// Each test writes catalogues into a temporary folder that init() makes afresh, then checks the
// files either as raw bytes or record by record.
class TestSyntheticMaker : public QObject {
    Q_OBJECT

private slots:
    void init();
    void sameOptionsSameBytes();
    void shapeOfTheCatalogue();
    void melodiesBelongToAlbums();
    void picturesOnlyOnRequest();
    void vocabularyTitles();
    void impossibleOptionsAreRefused_data();
    void impossibleOptionsAreRefused();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSyntheticMaker::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSyntheticMaker::sameOptionsSameBytes()
{
    // a and b get the same options, and other differs in the seed alone, so any difference from it
    // is the work of the seed.
    const QString a = m_dir->filePath("a"), b = m_dir->filePath("b"), other = m_dir->filePath("other");
    maker::writeSynthetic(a, smallOptions());
    maker::writeSynthetic(b, smallOptions());
    maker::SyntheticOptions reseeded = smallOptions();
    reseeded.seed = 8;
    maker::writeSynthetic(other, reseeded);

    for (const char* name : kFiles) {
        const QByteArray first = readAll(Catalogue(a).filePath(name));
        // Needed before the comparison: two missing files would both read as empty and count as
        // equal.
        QVERIFY2(!first.isEmpty(), name);
        QVERIFY2(first == readAll(Catalogue(b).filePath(name)), name);
    }
    QVERIFY(readAll(Catalogue(a).filePath(kMainFile)) != readAll(Catalogue(other).filePath(kMainFile)));
    QVERIFY(readAll(Catalogue(a).filePath(kMelodyFile)) != readAll(Catalogue(other).filePath(kMelodyFile)));

    // Writing over an existing catalogue replaces it and leaves no temporary files.
    maker::writeSynthetic(a, reseeded);
    // a first held the catalogue of seed 7. Equal bytes now prove that nothing of it was kept or
    // appended to.
    QCOMPARE(readAll(Catalogue(a).filePath(kMainFile)), readAll(Catalogue(other).filePath(kMainFile)));
    QCOMPARE(QDir(a).entryList({"*.part"}, QDir::Files), QStringList());
}

void TestSyntheticMaker::shapeOfTheCatalogue()
{
    const maker::SyntheticOptions o = smallOptions();
    maker::writeSynthetic(m_dir->path(), o);
    const Catalogue c(m_dir->path());

    const std::vector<TCategoryRecord> categories = c.readCategories();
    QCOMPARE(int(categories.size()), o.categories);
    QSet<QByteArray> names;
    for (int i = 0; i < o.categories; ++i) {
        QCOMPARE(categories[size_t(i)].Id, i + 1);
        // Compares two truth values, so it fails both for an album category that is too late in
        // the list and for an ordinary one that is too early.
        QCOMPARE(categories[size_t(i)].Type == 2, i < o.albumCategories);
        names.insert(categories[size_t(i)].Name);
    }
    QCOMPARE(names.size(), o.categories);

    // Records have a fixed size and the file has no header, so its length gives the number of
    // records.
    QCOMPARE(QFileInfo(c.filePath(kMainFile)).size(), qint64(o.titles) * kSoftwareRecordSize);
    QCOMPARE(QFileInfo(c.filePath(kMelodyFile)).size(), qint64(o.melodies) * kMelodyRecordSize);

    int expectedCode = 1, startsWithCo = 0;
    QSet<qint32> usedCategories;
    forEachRecord(c.filePath(kMainFile), kSoftwareRecordSize, [&](const char* r) {
        const TSoftwareRecord s = decodeSoftware(r);
        // On failure the Qt Test macros leave the function with a plain return, which a callback
        // returning bool cannot contain. The inner lambda returns nothing and gives them a place;
        // the callback then passes the outcome on through currentTestFailed().
        [&] {
            QCOMPARE(s.Code, expectedCode);
            // Words are separated by single spaces, so two spaces mean three words.
            const int words = int(s.Title.count(' ')) + 1;
            QVERIFY2(words >= 2 && words <= 5, s.Title.constData());
            QCOMPARE(s.Title, s.Title.toUpper());
            QVERIFY(s.Size > 0 && s.Size <= 6500000 * 4); // albums may exceed a CD
            QVERIFY(s.CategoryId >= 1 && s.CategoryId <= o.categories);
            QVERIFY(!s.CDName.isEmpty() && !s.Comments.isEmpty());
            QVERIFY(s.Year >= 1990 && s.Year <= 2010);
        }();
        usedCategories.insert(s.CategoryId);
        startsWithCo += s.Title.startsWith("CO");
        ++expectedCode;
        return !QTest::currentTestFailed();
    });
    QCOMPARE(expectedCode, o.titles + 1);
    // The ids were checked to lie in 1 to o.categories, so an equal count means that no category
    // is left without a title.
    QCOMPARE(usedCategories.size(), o.categories);
    // The benchmarks type a two-letter filter: it should pick out a few per cent.
    QVERIFY2(startsWithCo >= o.titles / 50 && startsWithCo <= o.titles / 10, qPrintable(QString::number(startsWithCo)));

    QCOMPARE(c.readInfo().line(7), QByteArray("700"));
    QVERIFY(readAll(c.placeholderPath()).startsWith("\xFF\xD8"));
}

void TestSyntheticMaker::melodiesBelongToAlbums()
{
    const maker::SyntheticOptions o = smallOptions();
    maker::writeSynthetic(m_dir->path(), o);
    const Catalogue c(m_dir->path());

    // Two passes: the melodies give the sum of sizes for each album code, then the main file is
    // compared with these sums. Two melodies of 45000 and 47500 require an album size of 92500.
    QHash<qint32, qint64> albumSums;
    QList<qint32> albumCodes;
    qint32 expectedCode = 1;
    forEachRecord(c.filePath(kMelodyFile), kMelodyRecordSize, [&](const char* r) {
        const TMelodyRecord m = decodeMelody(r);
        // The comparison also moves expectedCode on, so after 5000 good records it stands at 5001.
        if (m.Code != expectedCode++ || m.Title.isEmpty() || m.Size <= 0)
            return false;
        // Has to be asked before the sum is updated, since operator[] inserts the missing code and
        // the album would never be listed.
        if (!albumSums.contains(m.AlbumCode))
            albumCodes.append(m.AlbumCode);
        albumSums[m.AlbumCode] += m.Size;
        return true;
    });
    QCOMPARE(expectedCode, o.melodies + 1);

    // Every album is in an album category, sized as its melodies, and every
    // album title got melodies. The codes of Main.scl are distinct.
    QSet<qint32> albumsSeen;
    int albumTitles = 0;
    forEachRecord(c.filePath(kMainFile), kSoftwareRecordSize, [&](const char* r) {
        const TSoftwareRecord s = decodeSoftware(r);
        // Album categories have the ids 1 to o.albumCategories, so the id alone tells an album
        // title.
        albumTitles += s.CategoryId <= o.albumCategories;
        if (!albumSums.contains(s.Code))
            return true;
        albumsSeen.insert(s.Code);
        [&] {
            QVERIFY(s.CategoryId <= o.albumCategories); // the album categories come first
            QCOMPARE(s.Size, albumSums.value(s.Code));
        }();
        return !QTest::currentTestFailed();
    });
    // The first comparison fails when a melody names a code that no title has, the second when an
    // album title got no melodies.
    QCOMPARE(albumsSeen.size(), albumCodes.size());
    QCOMPARE(albumTitles, albumCodes.size());
}

void TestSyntheticMaker::picturesOnlyOnRequest()
{
    maker::SyntheticOptions o;
    o.titles = 12;
    // Without melodies the maker accepts a catalogue that has no album categories; with some it
    // would refuse, as impossibleOptionsAreRefused() checks.
    o.melodies = 0;
    o.categories = 3;
    o.albumCategories = 0;
    maker::writeSynthetic(m_dir->filePath("plain"), o);
    // The pattern takes in every JPEG of the folder, so a single unwanted title picture would fail
    // the test.
    QCOMPARE(QDir(m_dir->filePath("plain")).entryList({"*.jpg"}), QStringList{kPlaceholderPicture});

    o.pictures = true;
    const Catalogue c(m_dir->filePath("pictures"));
    maker::writeSynthetic(c.folder(), o);
    for (qint32 code = 1; code <= o.titles; ++code)
        QVERIFY(readAll(c.picturePath(code)).startsWith("\xFF\xD8"));
    // Codes run from 1 to 12 here, so 13 is the first that must have no picture.
    QVERIFY(!QFile::exists(c.picturePath(o.titles + 1)));
    QCOMPARE(QFileInfo(c.filePath(kMelodyFile)).size(), qint64(0));
}

// One to three words and an edition: many titles equal, many sharing a start.
void TestSyntheticMaker::vocabularyTitles()
{
    maker::SyntheticOptions o = smallOptions();
    o.titles = 20000; // a third are one word and an edition: about 6 700 over some 2 300 titles
    o.melodies = 0;
    o.albumCategories = 0;
    o.vocabulary = true;
    maker::writeSynthetic(m_dir->path(), o);
    QHash<QByteArray, int> counts;
    int oneWord = 0;
    forEachRecord(Catalogue(m_dir->path()).filePath(kMainFile), kSoftwareRecordSize, [&](const char* r) {
        const QByteArray title = decodeSoftware(r).Title;
        const QList<QByteArray> words = title.split(' ');
        // Counts a lone word, or a word followed by an edition: "CHESS" and "CHESS GOLD" count,
        // "CHESS MASTER" does not. The list has to match the editions the maker appends.
        oneWord +=
            words.size() == 1 ||
            (words.size() == 2 && QByteArrayList{"2", "3", "XP", "DELUXE", "GOLD", "2000"}.contains(words.back()));
        ++counts[title];
        // At most three words and one edition make four.
        return words.size() >= 1 && words.size() <= 4;
    });
    // The counts add up to the number of titles only if the walk reached every record. Iterating a
    // QHash this way yields its values, here the counts and not the titles.
    QCOMPARE(std::accumulate(counts.begin(), counts.end(), 0), o.titles);
    // With 20000 titles the bound is 4000, well under the third that is expected, so the random
    // choice has room to vary.
    QVERIFY2(oneWord > o.titles / 5, qPrintable(QString::number(oneWord)));
    // Titles of one word and an edition come again and again.
    const int repeated = int(std::count_if(counts.begin(), counts.end(), [](int n) { return n > 1; }));
    // Counts different titles that occur more than once, not the records that carry them.
    QVERIFY2(repeated > 1000, qPrintable(QString::number(repeated)));
}

// Each row has one impossible point and is otherwise acceptable. The row without categories, for
// example, also asks for no melodies and no album categories, so that no other rule can refuse it.
void TestSyntheticMaker::impossibleOptionsAreRefused_data()
{
    QTest::addColumn<int>("titles");
    QTest::addColumn<int>("melodies");
    QTest::addColumn<int>("categories");
    QTest::addColumn<int>("albumCategories");
    QTest::newRow("melodies without album categories") << 100 << 10 << 5 << 0;
    QTest::newRow("melodies without titles") << 0 << 10 << 5 << 2;
    QTest::newRow("more album categories than categories") << 100 << 10 << 3 << 4;
    QTest::newRow("no category") << 100 << 0 << 0 << 0;
    QTest::newRow("negative titles") << -1 << 0 << 3 << 1;
}

void TestSyntheticMaker::impossibleOptionsAreRefused()
{
    maker::SyntheticOptions o;
    QFETCH(int, titles);
    QFETCH(int, melodies);
    QFETCH(int, categories);
    QFETCH(int, albumCategories);
    o.titles = titles;
    o.melodies = melodies;
    o.categories = categories;
    o.albumCategories = albumCategories;
    // The exact exception type is part of the contract, and the check after it shows that the
    // options are judged before the main file is written.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, maker::writeSynthetic(m_dir->path(), o));
    QVERIFY(!QFile::exists(Catalogue(m_dir->path()).filePath(kMainFile)));
}

QTEST_MAIN(TestSyntheticMaker)
#include "tst_syntheticmaker.moc"
