// The software list model sorts a random category exactly as a stable sort
// with the plain row comparisons does, from whatever order it shows, for every
// comparison after every other one. A fill read ahead on a thread of its own
// stands for the one fill that asks for the same rows, and for no other.
#include "core/catalogue/fileerror.h"
#include "core/catalogue/scancounter.h"
#include "core/text/numbers.h"
#include "core/text/ordering.h"
#include "models/softwarelistmodel.h"
#include "tests/support/core/fixture.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <vector>

using namespace lorvo;
using lorvo::test::CatalogueFixture;

namespace {

// What a row shows; rows equal in all four are interchangeable.
struct Shown {
    QByteArray title;
    qint64 size;
    QByteArray cdName;
    qint32 code;
    bool operator==(const Shown&) const = default;
};

// The comparisons as plain functions of two rows.
bool before(Comparison cmp, const Shown& a, const Shown& b)
{
    switch (cmp) {
    case Comparison::Title:
        return compareBytes(a.title, b.title) < 0;
    case Comparison::CDName:
        return compareBytes(a.cdName, b.cdName) < 0;
    case Comparison::Size:
        return a.size < b.size;
    case Comparison::CodeAscending:
        return a.code < b.code;
    case Comparison::CodeDescending:
        return a.code > b.code;
    case Comparison::None:
        break;
    }
    return false;
}

// Titles with long shared starts, zero and high bytes, duplicates; few sizes,
// CD names and codes, so that every comparison meets many equal rows.
QByteArray randomTitle(QRandomGenerator& rng)
{
    static const char* const starts[] = {"ENCYCLOPEDIA", "ENCYCLOPEDIAS", "COMPUTE", "COMPUTER", "A", ""};
    QByteArray t = starts[rng.bounded(6)];
    const int more = int(rng.bounded(4));
    for (int i = 0; i < more; ++i) {
        static const char tails[] = {' ', 'A', 'z', '\0', '\x80', '\xFF'};
        t += tails[rng.bounded(6)];
    }
    return t;
}

std::vector<Shown> shownRows(const SoftwareListModel& model)
{
    std::vector<Shown> out;
    for (int i = 0; i < model.rowCount(); ++i) {
        const SoftwareRow r = model.rowAt(i);
        out.push_back({r.title.toByteArray(), r.size, r.cdName.toByteArray(), r.code});
    }
    return out;
}

const Comparison kComparisons[] = {Comparison::Title, Comparison::Size, Comparison::CDName, Comparison::CodeAscending,
                                   Comparison::CodeDescending};

const char* nameOf(Comparison cmp)
{
    switch (cmp) {
    case Comparison::Title:
        return "title";
    case Comparison::Size:
        return "size";
    case Comparison::CDName:
        return "cd name";
    case Comparison::CodeAscending:
        return "code ascending";
    case Comparison::CodeDescending:
        return "code descending";
    case Comparison::None:
        break;
    }
    return "none";
}

} // namespace

Q_DECLARE_METATYPE(Comparison)

class TestSoftwareListModel : public QObject {
    Q_OBJECT

private:
    CatalogueFixture m_fx;
    std::vector<Shown> m_fileOrder; // the rows of category 1 in file order

private slots:
    void initTestCase()
    {
        QRandomGenerator rng(2024);
        m_fx.addCategory(1, "All").addCategory(2, "Other");
        for (int i = 0; i < 900; ++i) {
            const Shown s{randomTitle(rng), qint64(rng.bounded(6)) * 5000 - 5000,
                          "CD" + QByteArray::number(rng.bounded(4)), qint32(rng.bounded(7)) - 3};
            const qint32 category = rng.bounded(10) == 0 ? 2 : 1;
            m_fx.addSoftware(s.code, s.title, s.size, s.cdName, category);
            if (category == 1)
                m_fileOrder.push_back(s);
        }
        QVERIFY(m_fx.write());
    }

    void sortsMatchStableSorts_data()
    {
        QTest::addColumn<Comparison>("first");
        QTest::addColumn<Comparison>("second");
        for (Comparison first : kComparisons) {
            for (Comparison second : kComparisons)
                QTest::addRow("%s, then %s", nameOf(first), nameOf(second)) << first << second;
        }
    }
    void sortsMatchStableSorts()
    {
        QFETCH(Comparison, first);
        QFETCH(Comparison, second);
        SoftwareListModel model('.');
        model.fill(Catalogue(m_fx.folder()), 1, {}, true);
        std::vector<Shown> expected = m_fileOrder;
        QCOMPARE(shownRows(model), expected);
        for (Comparison cmp : {first, second}) {
            model.sortBy(cmp);
            std::stable_sort(expected.begin(), expected.end(),
                             [cmp](const Shown& a, const Shown& b) { return before(cmp, a, b); });
            QCOMPARE(shownRows(model), expected);
        }
        // The size of a shown row is also read on its own, for per-row marks.
        for (int i = 0; i < model.rowCount(); ++i)
            QCOMPARE(model.sizeAt(i), expected[size_t(i)].size);
        // A fill shows file order again.
        model.fill(Catalogue(m_fx.folder()), 1, {}, true);
        QCOMPARE(shownRows(model), m_fileOrder);
    }

    // The indexes a view keeps (its current row, its selection's corners)
    // follow their rows through every sort.
    void persistentIndexesFollowTheirRows_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("one") << QList<int>{17};
        QTest::newRow("one row, every column") << QList<int>{5, 5, 5};
        QList<int> many;
        for (int row = 0; row < 800; row += 13)
            many << row;
        QTest::newRow("many") << many;
    }
    void persistentIndexesFollowTheirRows()
    {
        QFETCH(QList<int>, rows);
        SoftwareListModel model('.');
        model.fill(Catalogue(m_fx.folder()), 1, {}, true);
        QVERIFY(size_t(rows.last()) < m_fileOrder.size());
        // The rows as shown, each with its place in file order.
        std::vector<std::pair<Shown, int>> shown;
        for (size_t i = 0; i < m_fileOrder.size(); ++i)
            shown.emplace_back(m_fileOrder[i], int(i));
        std::vector<QPersistentModelIndex> followed;
        for (int i = 0; i < rows.size(); ++i)
            followed.emplace_back(model.index(rows[i], i % SoftwareListModel::ColumnCount));
        for (Comparison cmp : kComparisons) {
            model.sortBy(cmp);
            std::stable_sort(shown.begin(), shown.end(),
                             [cmp](const auto& a, const auto& b) { return before(cmp, a.first, b.first); });
            for (int i = 0; i < rows.size(); ++i) {
                const auto at =
                    std::find_if(shown.cbegin(), shown.cend(), [&](const auto& s) { return s.second == rows[i]; });
                QCOMPARE(followed[size_t(i)].row(), int(at - shown.cbegin()));
                QCOMPARE(followed[size_t(i)].column(), i % SoftwareListModel::ColumnCount);
            }
        }
    }

    // A marked row's tooltip says what its mark means, with the sizes as the
    // list writes its numbers; an unmarked row has none.
    void markExplained_data()
    {
        QTest::addColumn<char>("sep");
        QTest::addColumn<bool>("known"); // whether the free space could be computed
        QTest::addColumn<qint64>("free");
        QTest::addColumn<QList<qint32>>("onCD");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected");
        // Rows in file order: code 1 of 12.5 Mb, code 2 of 2 Mb.
        QTest::newRow("too large") << '.' << true << qint64(32000) << QList<qint32>{} << 0
                                   << "does not fit: needs 12.5 Mb, 3.2 Mb free";
        QTest::newRow("comma") << ',' << true << qint64(32000) << QList<qint32>{} << 0
                               << "does not fit: needs 12,5 Mb, 3,2 Mb free";
        QTest::newRow("nothing free") << '.' << true << qint64(0) << QList<qint32>{} << 1
                                      << "does not fit: needs 2 Mb, 0 Mb free";
        QTest::newRow("over capacity") << '.' << true << qint64(-45000) << QList<qint32>{} << 1
                                       << "does not fit: needs 2 Mb, over capacity by 4.5 Mb";
        QTest::newRow("on the CD") << '.' << true << qint64(32000) << QList<qint32>{2} << 1 << "already on this CD";
        QTest::newRow("on the CD and too large")
            << '.' << true << qint64(0) << QList<qint32>{1} << 0 << "already on this CD";
        QTest::newRow("fits") << '.' << true << qint64(32000) << QList<qint32>{} << 1 << QString();
        QTest::newRow("free space not known") << '.' << false << qint64(0) << QList<qint32>{} << 0 << QString();
    }
    void markExplained()
    {
        QFETCH(char, sep);
        QFETCH(bool, known);
        QFETCH(qint64, free);
        QFETCH(QList<qint32>, onCD);
        QFETCH(int, row);
        QFETCH(QString, expected);
        CatalogueFixture fx;
        fx.addCategory(1, "All").addSoftware(1, "BIG", 125000, "CD1", 1).addSoftware(2, "SMALL", 20000, "CD1", 1);
        QVERIFY(fx.write());
        SoftwareListModel model(sep);
        model.fill(Catalogue(fx.folder()), 1, {}, true);
        model.setFitMarks(known ? std::optional<qint64>(free) : std::nullopt,
                          std::vector<qint32>(onCD.begin(), onCD.end()));
        QCOMPARE(model.markExplanation(row), expected);
        for (int column = 0; column < SoftwareListModel::ColumnCount; ++column) {
            const QVariant tip = model.index(row, column).data(Qt::ToolTipRole);
            QCOMPARE(tip.isValid(), !expected.isEmpty());
            if (tip.isValid())
                QCOMPARE(tip.toString(), expected);
        }
    }

    // The early fill read category 1 with no filter: a fill that asks for the
    // same rows takes them without a pass of its own; any other reads Main.scl.
    void earlyFill_data()
    {
        QTest::addColumn<qint32>("category");
        QTest::addColumn<QByteArray>("filter");
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<bool>("taken");
        QTest::newRow("same category, anywhere") << 1 << QByteArray() << false << true;
        QTest::newRow("same category, from the start") << 1 << QByteArray() << true << true;
        QTest::newRow("another category") << 2 << QByteArray() << false << false;
        QTest::newRow("a filter") << 1 << QByteArray("COMP") << true << false;
    }
    void earlyFill()
    {
        QFETCH(qint32, category);
        QFETCH(QByteArray, filter);
        QFETCH(bool, fromStart);
        QFETCH(bool, taken);
        const Catalogue catalogue(m_fx.folder());
        SoftwareListModel expected('.');
        expected.fill(catalogue, category, filter, fromStart);

        SoftwareListModel model('.');
        const quint64 before = recordScanCount();
        model.expectFill(std::make_unique<EarlyFill>(catalogue, 1));
        model.fill(catalogue, category, filter, fromStart);
        QCOMPARE(shownRows(model), shownRows(expected));
        QCOMPARE(int(recordScanCount() - before), taken ? 1 : 2);
        // Taken or dropped, it counts once: the next fill reads again.
        model.fill(catalogue, 1, {}, false);
        QCOMPARE(shownRows(model), m_fileOrder);
        QCOMPARE(int(recordScanCount() - before), taken ? 2 : 3);
    }

    // A read failure of the early fill comes out of the fill that takes it, on
    // the caller's thread, after the list was reset; the next fill reads again.
    void earlyFillFailure()
    {
        CatalogueFixture broken;
        broken.addCategory(1, "All");
        QVERIFY(broken.write());
        QVERIFY(QFile::remove(broken.path(QString::fromLatin1(kMainFile))));
        SoftwareListModel model('.');
        model.fill(Catalogue(m_fx.folder()), 1, {}, false);
        QCOMPARE(model.rowCount(), int(m_fileOrder.size()));
        model.expectFill(std::make_unique<EarlyFill>(Catalogue(broken.folder()), 1));
        QVERIFY_THROWS_EXCEPTION(FileError, model.fill(Catalogue(broken.folder()), 1, {}, false));
        QCOMPARE(model.rowCount(), 0);
        model.fill(Catalogue(m_fx.folder()), 1, {}, false);
        QCOMPARE(shownRows(model), m_fileOrder);
    }
};

QTEST_MAIN(TestSoftwareListModel)
#include "tst_softwarelistmodel.moc"
