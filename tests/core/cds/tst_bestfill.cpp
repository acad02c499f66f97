/*
 * Checks the disc-filling search: which titles, picked by index, come nearest to a free space
 * without exceeding it. A brute force over all subsets gives the reference answer for small random
 * sets, and BestFill as well as the separate routines in fillmethods must match it, ties included.
 * Larger sets are checked by comparing the routines with one another, or against the greedy total
 * where a proof may not come in time. Sizes and free space are whole qint64 units, and a choice is
 * a list of ascending indices into the sizes.
 */
#include "core/cds/bestfill.h"
#include "core/text/numbers.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace lorvo;

namespace {

using Sizes = std::vector<qint64>;
using Choice = std::vector<int>;

constexpr qint64 kMb = kUnitsPerMb;

// Weighs every subset of the positive sizes: the largest total not above the
// free space, then fewer titles, then the earliest titles.
Choice bruteForce(const Sizes& sizes, qint64 freeUnits)
{
    // The subsets are bits of a 32-bit mask, so n must stay below 32; the largest sets here, 20
    // titles, already mean about a million masks.
    const int n = int(sizes.size());
    Choice best;
    qint64 bestTotal = 0;
    for (quint32 mask = 0; mask < (quint32(1) << n); ++mask) {
        qint64 total = 0;
        bool usable = true;
        for (int i = 0; i < n && usable; ++i) {
            if (mask & (quint32(1) << i)) {
                // One zero or negative size rules out the whole subset, and the loop condition
                // then ends the summing.
                usable = sizes[size_t(i)] > 0;
                total += sizes[size_t(i)];
            }
        }
        // Equal totals pass on to the tie-break below. With negative free space even the empty
        // subset, total 0, is dropped here, and best stays empty.
        if (!usable || total > freeUnits || total < bestTotal)
            continue;
        Choice c;
        for (int i = 0; i < n; ++i) {
            if (mask & (quint32(1) << i))
                c.push_back(i);
        }
        // For equal totals the shorter list wins, then the lexicographically smaller one. With
        // sizes 2, 3, 5 and 5 units free, {0, 1} is found first, then {2} replaces it because it
        // has fewer titles.
        if (total > bestTotal || c.size() < best.size() || (c.size() == best.size() && c < best)) {
            best = c;
            bestTotal = total;
        }
    }
    return best;
}

qint64 totalOf(const Sizes& sizes, const Choice& c)
{
    qint64 t = 0;
    for (int i : c)
        t += sizes[size_t(i)];
    return t;
}

// Random sets of a few shapes, each drawn from its own seed.
enum class Shape {
    FewSizes,   // sizes from a pool of four: ties everywhere
    NearLimits, // 0.0001 Mb, the whole free space, one unit either side of it
    Coarse,     // whole megabytes: the table of sums applies
    Large,      // few titles reach the free space: exact totals apply
};

Sizes randomSizes(QRandomGenerator& rng, Shape shape, int n, qint64 freeUnits)
{
    // Zero or negative free space counts as 1 here, so that sizes derived from f do not turn
    // negative and rng.bounded() is not given 0.
    const qint64 f = std::max<qint64>(freeUnits, 1);
    Sizes s;
    const qint64 pool[] = {1, 3 * kMb, 5 * kMb, 7 * kMb};
    for (int i = 0; i < n; ++i) {
        switch (shape) {
        case Shape::FewSizes:
            s.push_back(pool[rng.bounded(4)]);
            break;
        case Shape::NearLimits: {
            const qint64 near[] = {1, 2, f - 1, f, f + 1, f / 2, f / 3};
            // The lower bound of 1 matters for tiny f: with f = 2, f / 3 is 0, which would not be
            // a usable size.
            s.push_back(std::max<qint64>(near[rng.bounded(7)], 1));
            break;
        }
        case Shape::Coarse:
            s.push_back(qint64(1 + rng.bounded(40)) * kMb);
            break;
        case Shape::Large:
            // Sizes run from a fifth of f to just under seven tenths, so at 700 Mb no more than
            // five titles fit together. The cap of 1 << 30 keeps the bound within quint32.
            s.push_back(f / 5 + qint64(rng.bounded(quint32(std::min<qint64>(f, 1 << 30)))) / 2);
            break;
        }
    }
    return s;
}

// The sizes the proving methods take: positive, fitting, summing above the free space.
bool methodsApply(const Sizes& sizes, qint64 freeUnits)
{
    // The routines in fillmethods are called directly only when this holds. For a set with titles,
    // zero or negative free space gives false, since a positive size is already larger.
    qint64 all = 0;
    for (qint64 s : sizes) {
        if (s <= 0 || s > freeUnits)
            return false;
        all += s;
    }
    return all > freeUnits;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the test of
// the same name, which then runs once for each row.
class TestBestFill : public QObject {
    Q_OBJECT
private slots:
    void againstEveryChoice_data();
    void againstEveryChoice();
    void fixedCases_data();
    void fixedCases();
    void exactMethodsAgreeOnLargerSets_data();
    void exactMethodsAgreeOnLargerSets();
    void neverWorseThanGreedy();
    void stopsOnCancelAndDeadline();
    void candidates_data();
    void candidates();
};

void TestBestFill::againstEveryChoice_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<qint64>("freeUnits");
    QTest::addColumn<int>("maxCount");
    QTest::newRow("ties, 20 Mb") << int(Shape::FewSizes) << 20 * kMb << 14;
    // With one unit free, just the pool's size 1 fits, so a set with several of them must yield
    // the earliest one alone.
    QTest::newRow("ties, 0.0001 Mb") << int(Shape::FewSizes) << qint64(1) << 12;
    QTest::newRow("near the limits, 700 Mb") << int(Shape::NearLimits) << 700 * kMb << 14;
    QTest::newRow("near the limits, 0.0003 Mb") << int(Shape::NearLimits) << qint64(3) << 12;
    QTest::newRow("whole Mb, 100 Mb") << int(Shape::Coarse) << 100 * kMb << 14;
    QTest::newRow("large, 700 Mb") << int(Shape::Large) << 700 * kMb << 14;
    QTest::newRow("large, 20 titles") << int(Shape::Large) << 700 * kMb << 20;
    QTest::newRow("free space zero") << int(Shape::FewSizes) << qint64(0) << 10;
    QTest::newRow("free space negative") << int(Shape::Coarse) << -5 * kMb << 10;
}

// Every method that answers gives the brute force's choice, ties included.
void TestBestFill::againstEveryChoice()
{
    QFETCH(int, shape);
    QFETCH(qint64, freeUnits);
    QFETCH(int, maxCount);
    // The seed depends only on the row, so a failing set comes back on the next run: shape 0,
    // maxCount 12 and one free unit give 13. The remainder keeps the cast to int in range for
    // large free spaces.
    QRandomGenerator rng(quint32(shape * 1000 + maxCount + int(freeUnits % 997)));
    int tableAnswers = 0, exactAnswers = 0;
    // A maxCount of 20 means three sets of exactly 20 titles, because the brute force doubles its
    // work with each title; smaller values give 60 sets of 1 to maxCount titles.
    const int sets = maxCount >= 20 ? 3 : 60;
    for (int set = 0; set < sets; ++set) {
        const int n = maxCount >= 20 ? 20 : 1 + int(rng.bounded(quint32(maxCount)));
        const Sizes sizes = randomSizes(rng, Shape(shape), n, freeUnits);
        const Choice expected = bruteForce(sizes, freeUnits);
        const FillResult r = BestFill(sizes, freeUnits);
        const QByteArray where = "set " + QByteArray::number(set);
        QVERIFY2(r.proven, where);
        QCOMPARE(r.chosen, expected);
        QCOMPARE(r.total, totalOf(sizes, expected));
        if (!methodsApply(sizes, freeUnits))
            continue;
        // The value() calls have no check before them, so everyChoice and halves must answer for
        // these sets, while sumTable and exactTotal below may decline.
        QCOMPARE(fillmethods::everyChoice(sizes, freeUnits, {}).value(), expected);
        QCOMPARE(fillmethods::halves(sizes, freeUnits, {}).value(), expected);
        if (const auto table = fillmethods::sumTable(sizes, freeUnits, {})) {
            ++tableAnswers;
            QCOMPARE(*table, expected);
        }
        if (const auto exact = fillmethods::exactTotal(sizes, freeUnits, {})) {
            ++exactAnswers;
            QCOMPARE(*exact, expected);
            // An answer from exactTotal has to fill the free space to the last unit, not merely
            // come closest to it.
            QCOMPARE(totalOf(sizes, *exact), freeUnits);
        }
    }
    // The shapes are made for these methods: they must have been put to the test.
    if (shape == int(Shape::Coarse) && freeUnits > 0)
        QVERIFY(tableAnswers > 10);
    // The row with 3 free units is exempt through the bound of 10; the 700 Mb row must get more
    // than 10 exact answers from its 60 sets.
    if (shape == int(Shape::NearLimits) && freeUnits > 10)
        QVERIFY(exactAnswers > 10);
}

void TestBestFill::fixedCases_data()
{
    QTest::addColumn<Sizes>("sizes");
    QTest::addColumn<qint64>("freeUnits");
    QTest::addColumn<Choice>("expected");
    QTest::newRow("everything fits") << Sizes{1, 2, 3} << qint64(6) << Choice{0, 1, 2};
    QTest::newRow("nothing fits") << Sizes{7, 8} << qint64(6) << Choice{};
    QTest::newRow("free space zero") << Sizes{1} << qint64(0) << Choice{};
    QTest::newRow("free space negative") << Sizes{1} << qint64(-1) << Choice{};
    QTest::newRow("whole capacity in one") << Sizes{3, 700 * kMb, 4} << 700 * kMb << Choice{1};
    QTest::newRow("fewer titles win a tie") << Sizes{2, 3, 5} << qint64(5) << Choice{2};
    QTest::newRow("earlier titles win a tie") << Sizes{4, 1, 3, 2} << qint64(5) << Choice{0, 1};
    // Indices 0 and 4 give 1 + 4, indices 1 and 2 give 2 + 3. Both total 5 with two titles, and 0
    // comes before 1, whatever the second index is.
    QTest::newRow("the earliest differing title counts") << Sizes{1, 2, 3, 9, 4} << qint64(5) << Choice{0, 4};
    QTest::newRow("zero and negative sizes never count") << Sizes{0, -3, 4, 2} << qint64(5) << Choice{2};
    // Taking 6 first leaves 4, too little for either 5, whereas the two 5s fill all 10 units.
    QTest::newRow("greedy misses it") << Sizes{6, 5, 5} << qint64(10) << Choice{1, 2};
    QTest::newRow("sizes beyond the free space skipped") << Sizes{11, 4, 12, 6} << qint64(10) << Choice{1, 3};
    QTest::newRow("huge free space") << Sizes{std::numeric_limits<qint64>::max() / 2, 5}
                                     << std::numeric_limits<qint64>::max() << Choice{0, 1};
}

void TestBestFill::fixedCases()
{
    QFETCH(Sizes, sizes);
    QFETCH(qint64, freeUnits);
    QFETCH(Choice, expected);
    const FillResult r = BestFill(sizes, freeUnits);
    QCOMPARE(r.chosen, expected);
    QCOMPARE(r.total, totalOf(sizes, expected));
    // A proof is also expected for the empty choices, such as those for zero or negative free
    // space.
    QVERIFY(r.proven);
    QVERIFY(!r.cancelled);
}

void TestBestFill::exactMethodsAgreeOnLargerSets_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("30 titles") << 30;
    QTest::newRow("40 titles") << 40;
    QTest::newRow("60 titles") << 60;
    QTest::newRow("200 titles") << 200;
}

// Beyond brute force: the table of sums and the exact totals, both proofs,
// must give the same choice wherever both answer.
void TestBestFill::exactMethodsAgreeOnLargerSets()
{
    QFETCH(int, count);
    QRandomGenerator rng{quint32(count)};
    int both = 0;
    const int sets = count == 40 ? 8 : 40;
    for (int set = 0; set < sets; ++set) {
        // Free space is 50 to 699 whole megabytes and each size is between 1 Mb and that amount,
        // so the only condition that can fail below is the sum exceeding the free space.
        const qint64 freeUnits = qint64(50 + rng.bounded(650)) * kMb;
        Sizes sizes;
        for (int i = 0; i < count; ++i)
            sizes.push_back(qint64(1 + rng.bounded(quint32(freeUnits / kMb))) * kMb);
        if (!methodsApply(sizes, freeUnits))
            continue;
        const auto table = fillmethods::sumTable(sizes, freeUnits, {});
        const auto exact = fillmethods::exactTotal(sizes, freeUnits, {});
        // With whole-megabyte sizes the table must answer for each set, which makes it the
        // reference for the others.
        QVERIFY(table);
        if (count <= 40)
            QCOMPARE(fillmethods::halves(sizes, freeUnits, {}).value(), *table);
        if (exact) {
            ++both;
            QCOMPARE(*table, *exact);
        }
        const FillResult r = BestFill(sizes, freeUnits);
        QVERIFY(r.proven);
        QCOMPARE(r.chosen, *table);
    }
    // Without this the comparison could pass by never happening: 40 sets need more than 10 common
    // answers, the 8 sets of 40 titles more than 2.
    QVERIFY(both > sets / 4);
}

// Catalogue-like sets too large for a proof at times: never below greedy.
void TestBestFill::neverWorseThanGreedy()
{
    QRandomGenerator rng(7);
    for (int set = 0; set < 30; ++set) {
        Sizes sizes;
        const int n = 30 + int(rng.bounded(300));
        for (int i = 0; i < n; ++i)
            sizes.push_back(2000 + qint64(rng.bounded(2000000)));
        const qint64 freeUnits = 700 * kMb;
        FillLimits limits;
        // Each set gets two seconds at most. Whether the result is proven is left unchecked, as
        // the time may run out first.
        limits.deadline = QDeadlineTimer(2000);
        const FillResult r = BestFill(sizes, freeUnits, limits);
        const FillResult greedy = greedyFill(sizes, freeUnits);
        QVERIFY(r.total <= freeUnits);
        QVERIFY(r.total >= greedy.total);
        QCOMPARE(r.total, totalOf(sizes, r.chosen));
        QVERIFY(std::is_sorted(r.chosen.begin(), r.chosen.end()));
        // In a sorted list equal indices are neighbours, so this shows that no title was chosen
        // twice.
        QVERIFY(std::adjacent_find(r.chosen.begin(), r.chosen.end()) == r.chosen.end());
    }
}

void TestBestFill::stopsOnCancelAndDeadline()
{
    // Many small titles: no method proves this quickly.
    QRandomGenerator rng(11);
    Sizes sizes;
    for (int i = 0; i < 3000; ++i)
        sizes.push_back(1000 + qint64(rng.bounded(100000)));
    const qint64 freeUnits = 700 * kMb + 3;
    const qint64 greedy = greedyFill(sizes, freeUnits).total;

    // The flag is set before the search starts, and FillLimits keeps only its address, so it must
    // outlive the call.
    std::atomic<bool> cancel{true};
    FillLimits cancelled;
    cancelled.cancel = &cancel;
    const FillResult c = BestFill(sizes, freeUnits, cancelled);
    QVERIFY(c.cancelled);
    QVERIFY(!c.proven);
    QVERIFY(c.total >= greedy);

    FillLimits expired;
    // A timer of 0 ms has expired from the start. The result must report this as unproven but not
    // cancelled, and still be no worse than greedy.
    expired.deadline = QDeadlineTimer(0);
    const FillResult d = BestFill(sizes, freeUnits, expired);
    QVERIFY(!d.cancelled);
    QVERIFY(!d.proven);
    QVERIFY(d.total >= greedy && d.total <= freeUnits);
}

void TestBestFill::candidates_data()
{
    QTest::addColumn<char>("sep");
    QTest::newRow("point") << '.';
    QTest::newRow("comma") << ',';
}

// Titles on the CD (however their code is spelt), a second row of a title and
// sizes that are not numbers are left out; the rest keep their order.
void TestBestFill::candidates()
{
    QFETCH(char, sep);
    const QByteArray half = QByteArray("0") + sep + "5";
    const std::vector<CDRow> onCD = {{"On CD", "1", "CD1", "S1001"}};
    // S01001 is the S1001 already on the CD, S+7 repeats S7, and the size x is not a number, so A,
    // B and C remain.
    const std::vector<CDRow> selected = {
        {"A", "2", "CD1", "S7"},        {"On CD again", "1", "CD1", "S01001"}, {"B", half, "CD1", "M5"},
        {"A twice", "2", "CD1", "S+7"}, {"Bad size", "x", "CD1", "S8"},        {"C", "3", "CD1", "S5"},
    };
    const FillCandidates c = fillCandidates(selected, onCD, sep);
    QByteArrayList titles;
    for (const CDRow& r : c.rows)
        titles << r.title;
    QCOMPARE(titles, (QByteArrayList{"A", "B", "C"}));
    QCOMPARE(c.sizes, (Sizes{2 * kMb, kMb / 2, 3 * kMb}));
}

QTEST_APPLESS_MAIN(TestBestFill)
#include "tst_bestfill.moc"
