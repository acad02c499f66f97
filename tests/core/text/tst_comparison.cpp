// The list sorts on compact keys give exactly the order of a stable sort with
// the plain comparisons, on random data made to hit their weak spots: shared
// prefixes around the key widths, zero and high bytes, duplicates, extremes.
#include "core/text/comparison.h"
#include "core/text/numbers.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

using namespace lorvo;

namespace {

// A start order that is not the identity, so the tests see that equal items
// keep their current order rather than their numbers' order.
std::vector<int> shuffledItems(int count, QRandomGenerator& rng)
{
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    for (int i = count - 1; i > 0; --i)
        std::swap(order[size_t(i)], order[size_t(rng.bounded(i + 1))]);
    return order;
}

enum class TextShape { Alphabet, SharedPrefixes, ZeroAndHighBytes, AllEqual, Words };

QByteArray makeText(TextShape shape, QRandomGenerator& rng)
{
    switch (shape) {
    case TextShape::Alphabet: {
        // Short texts over three letters: many duplicates and prefixes of each other.
        QByteArray t;
        const int length = int(rng.bounded(6));
        for (int i = 0; i < length; ++i)
            t += char('A' + rng.bounded(3));
        return t;
    }
    case TextShape::SharedPrefixes: {
        // A common start of 0..30 bytes, then a short tail: the texts part
        // just before, at and just after each key width (7, 14, 21, 28 bytes).
        QByteArray t = QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123").left(int(rng.bounded(31)));
        const int tail = int(rng.bounded(3));
        for (int i = 0; i < tail; ++i)
            t += char('a' + rng.bounded(2));
        return t;
    }
    case TextShape::ZeroAndHighBytes: {
        // Zero bytes look like the padding after a text's end; high bytes
        // must compare as unsigned.
        static const char bytes[] = {'\0', '\x01', 'A', '\x7F', '\x80', '\xFF'};
        QByteArray t;
        const int length = int(rng.bounded(17));
        for (int i = 0; i < length; ++i)
            t += bytes[rng.bounded(int(sizeof bytes))];
        return t;
    }
    case TextShape::AllEqual:
        return QByteArray("THE SAME TITLE FOR EVERY ROW");
    case TextShape::Words: {
        // Catalogue-like titles of long upper-case words.
        static const char* const words[] = {"COMPUTER", "COMPUTERS", "COMPUTE", "ENCYCLOPEDIA", "ENCYCLOPEDIAS", "PRO",
                                            "GOLD",     "2000",      "",        "zeta"};
        QByteArray t = words[rng.bounded(10)];
        const int more = int(rng.bounded(4));
        for (int i = 0; i < more; ++i)
            t += ' ' + QByteArray(words[rng.bounded(10)]);
        return t.left(75);
    }
    }
    return {};
}

enum class NumberShape { FullRange, FewValues, Extremes };

qint64 makeNumber(NumberShape shape, QRandomGenerator& rng)
{
    switch (shape) {
    case NumberShape::FullRange:
        return qint64(rng.generate64());
    case NumberShape::FewValues:
        return qint64(rng.bounded(5)) - 2;
    case NumberShape::Extremes: {
        static const qint64 values[] = {std::numeric_limits<qint64>::min(),
                                        std::numeric_limits<qint64>::min() + 1,
                                        -(qint64(1) << 32),
                                        -1,
                                        0,
                                        1,
                                        qint64(1) << 31,
                                        std::numeric_limits<qint32>::max(),
                                        std::numeric_limits<qint64>::max()};
        return values[rng.bounded(int(std::size(values)))];
    }
    }
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(TextShape)
Q_DECLARE_METATYPE(NumberShape)

class TestComparison : public QObject {
    Q_OBJECT

private slots:
    void sortByBytesMatchesStableSort_data()
    {
        QTest::addColumn<TextShape>("shape");
        QTest::addColumn<int>("count");
        const struct {
            const char* name;
            TextShape shape;
        } shapes[] = {{"alphabet", TextShape::Alphabet},
                      {"shared prefixes", TextShape::SharedPrefixes},
                      {"zero and high bytes", TextShape::ZeroAndHighBytes},
                      {"all equal", TextShape::AllEqual},
                      {"words", TextShape::Words}};
        // Below, at and above the size where the radix passes take over.
        for (const auto& s : shapes) {
            for (int count : {0, 1, 2, 255, 256, 3000})
                QTest::addRow("%s, %d items", s.name, count) << s.shape << count;
        }
    }
    void sortByBytesMatchesStableSort()
    {
        QFETCH(TextShape, shape);
        QFETCH(int, count);
        QRandomGenerator rng(quint32(count) * 31 + quint32(shape));
        std::vector<QByteArray> texts;
        for (int i = 0; i < count; ++i)
            texts.push_back(makeText(shape, rng));
        std::vector<int> order = shuffledItems(count, rng);
        std::vector<int> expected = order;
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return compareBytes(texts[size_t(a)], texts[size_t(b)]) < 0; });
        stableSortByBytes(order, [&](int item) { return QByteArrayView(texts[size_t(item)]); });
        QCOMPARE(order, expected);
    }

    void sortByNumberMatchesStableSort_data()
    {
        QTest::addColumn<NumberShape>("shape");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("count");
        const struct {
            const char* name;
            NumberShape shape;
        } shapes[] = {{"full range", NumberShape::FullRange},
                      {"few values", NumberShape::FewValues},
                      {"extremes", NumberShape::Extremes}};
        for (const auto& s : shapes) {
            for (bool descending : {false, true}) {
                for (int count : {0, 1, 255, 256, 3000})
                    QTest::addRow("%s, %s, %d items", s.name, descending ? "descending" : "ascending", count)
                        << s.shape << descending << count;
            }
        }
    }
    void sortByNumberMatchesStableSort()
    {
        QFETCH(NumberShape, shape);
        QFETCH(bool, descending);
        QFETCH(int, count);
        QRandomGenerator rng(quint32(count) * 17 + quint32(shape) * 2 + quint32(descending));
        std::vector<qint64> numbers;
        for (int i = 0; i < count; ++i)
            numbers.push_back(makeNumber(shape, rng));
        std::vector<int> order = shuffledItems(count, rng);
        std::vector<int> expected = order;
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            return descending ? numbers[size_t(a)] > numbers[size_t(b)] : numbers[size_t(a)] < numbers[size_t(b)];
        });
        stableSortByNumber(
            order, [&](int item) { return numbers[size_t(item)]; }, descending);
        QCOMPARE(order, expected);
    }
};

QTEST_GUILESS_MAIN(TestComparison)
#include "tst_comparison.moc"
