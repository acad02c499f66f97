// The software list model sorts a random category exactly as a stable sort
// with the plain row comparisons does, from whatever order it shows, for every
// comparison after every other one.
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
};

QTEST_MAIN(TestSoftwareListModel)
#include "tst_softwarelistmodel.moc"
