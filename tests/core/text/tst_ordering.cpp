// The list sorts on compact keys give exactly the order of a stable sort with
// the plain comparisons, on random data made to hit their weak spots: shared
// prefixes around the key widths, zero and high bytes, duplicates, extremes,
// and large tables where most titles are equal or share long beginnings.
#include "core/text/numbers.h"
#include "core/text/ordering.h"
#include "core/text/scanthreads.h"

#include "core/text/codec.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QScopeGuard>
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

enum class TextShape {
    Alphabet,
    SharedPrefixes,
    ZeroAndHighBytes,
    ZeroTails,
    AllEqual,
    Words,
    Vocabulary,
    LongPrefix,
    CDNames,
    OneCDName
};

// A few hundred words of 3 to 7 letters, some of them prefixes of others.
const std::vector<QByteArray>& vocabulary()
{
    static const std::vector<QByteArray> words = [] {
        static const char* const syllables[] = {"AR", "BO", "CA", "DE", "EN", "FI", "GO", "HA", "IN", "JO",
                                                "KA", "LU", "MA", "NO", "OR", "PE", "QU", "RA", "SO", "TE"};
        std::vector<QByteArray> w;
        for (int i = 0; i < 300; ++i) {
            QByteArray word = QByteArray(syllables[i % 20]) + syllables[(i / 20) % 20];
            if (i % 3 == 0)
                word += syllables[(i * 7) % 20];
            if (i % 7 == 0)
                word += 'S';
            w.push_back(i % 11 == 0 ? word.left(3) : word);
        }
        return w;
    }();
    return words;
}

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
    case TextShape::ZeroTails: {
        // A shared start of 0..19 bytes, then zero bytes: texts end just
        // where the others with the same start hold a zero, which looks like
        // the padding after an end, inside and across the windows of a key.
        // Only the short starts go on after their zeros.
        const int start = int(rng.bounded(20));
        QByteArray t = QByteArray("ABCDEFGHIJKLMNOPQRS").left(start);
        t += QByteArray(int(rng.bounded(4)), '\0');
        if (start < 10 && rng.bounded(2) == 0)
            t += 'x';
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
    case TextShape::Vocabulary: {
        // One to three words of a small vocabulary and an edition: most
        // titles have equals, and many share their first words.
        static const char* const suffixes[] = {"",
                                               " 2",
                                               " XP",
                                               " DELUXE",
                                               " \xC9"
                                               "DITION",
                                               " 2000"};
        const auto& words = vocabulary();
        QByteArray t = words[rng.bounded(int(words.size()))];
        const int more = int(rng.bounded(3));
        for (int i = 0; i < more; ++i)
            t += ' ' + words[rng.bounded(int(words.size()))];
        return t + suffixes[rng.bounded(int(std::size(suffixes)))];
    }
    case TextShape::CDNames: {
        // CD names that all begin alike ("SW-00017"), some cut short at
        // every length, so texts end at each byte the first bytes share.
        QByteArray t = "SW-000" + QByteArray::number(rng.bounded(100)).rightJustified(2, '0');
        if (rng.bounded(8) == 0)
            t.truncate(int(rng.bounded(9)));
        return t;
    }
    case TextShape::OneCDName:
        return QByteArray("SW-00001"); // every title on one CD
    case TextShape::LongPrefix: {
        // Sixty equal bytes, then a short tail that is often empty.
        QByteArray t(60, 'M');
        const int tail = int(rng.bounded(3));
        for (int i = 0; i < tail; ++i)
            t += char('a' + rng.bounded(3));
        return t;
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

// A table of titles, for the orders of a list.
struct Titles {
    std::vector<QByteArray> texts;
    std::vector<qint64> sizes;
};
enum class TitleOrder { None, Title, Size, SizeDown };
enum TitleColumn { TitleColumn, SizeColumn, CodeColumn };
constexpr OrderTable<TitleOrder, Titles, 4> kTitleOrders = {{
    {TitleOrder::None, -1, KeyOrder::Collation,
     [](const Titles& t, int i) { return QByteArrayView(t.texts[size_t(i)]); }},
    {TitleOrder::Title, TitleColumn, KeyOrder::Bytes,
     [](const Titles& t, int i) { return QByteArrayView(t.texts[size_t(i)]); }},
    {TitleOrder::Size, SizeColumn, KeyOrder::Ascending, nullptr,
     [](const Titles& t, int i) { return t.sizes[size_t(i)]; }},
    {TitleOrder::SizeDown, -1, KeyOrder::Descending, nullptr,
     [](const Titles& t, int i) { return t.sizes[size_t(i)]; }},
}};

} // namespace

Q_DECLARE_METATYPE(TextShape)
Q_DECLARE_METATYPE(NumberShape)

class TestOrdering : public QObject {
    Q_OBJECT

private slots:
    void sortByTextMatchesStableSort_data()
    {
        QTest::addColumn<TextShape>("shape");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("collation");
        QTest::addColumn<int>("threads"); // 0: the machine's
        const struct {
            const char* name;
            TextShape shape;
        } shapes[] = {{"alphabet", TextShape::Alphabet},
                      {"shared prefixes", TextShape::SharedPrefixes},
                      {"zero and high bytes", TextShape::ZeroAndHighBytes},
                      {"zero tails", TextShape::ZeroTails},
                      {"all equal", TextShape::AllEqual},
                      {"words", TextShape::Words},
                      {"vocabulary", TextShape::Vocabulary},
                      {"long prefix", TextShape::LongPrefix}};
        // Below, at and above the sizes where the counting passes take over
        // and where the first two bytes are counted at once; in byte order
        // and in the C locale's collation (UTF-16 code units).
        for (bool collation : {false, true}) {
            for (const auto& s : shapes) {
                for (int count : {0, 1, 2, 48, 49, 255, 256, 3000, 20000})
                    QTest::addRow("%s, %s, %d items", collation ? "C collation" : "bytes", s.name, count)
                        << s.shape << count << collation << 0;
            }
        }
        // Large tables where most titles are equal or share long beginnings.
        for (bool collation : {false, true}) {
            QTest::addRow("%s, vocabulary, large", collation ? "C collation" : "bytes")
                << TextShape::Vocabulary << 100000 << collation << 0;
            QTest::addRow("%s, all equal, large", collation ? "C collation" : "bytes")
                << TextShape::AllEqual << 80000 << collation << 0;
            QTest::addRow("%s, long prefix, large", collation ? "C collation" : "bytes")
                << TextShape::LongPrefix << 80000 << collation << 0;
        }
        // Long lists are made and counted in parts, one per thread: the parts
        // must join as one pass would.
        for (int threads : {1, 2, 3, 5}) {
            QTest::addRow("bytes, words, large, %d threads", threads) << TextShape::Words << 70001 << false << threads;
            QTest::addRow("C collation, shared prefixes, large, %d threads", threads)
                << TextShape::SharedPrefixes << 70001 << true << threads;
            QTest::addRow("bytes, CD names, large, %d threads", threads)
                << TextShape::CDNames << 90001 << false << threads;
            QTest::addRow("bytes, one CD name, large, %d threads", threads)
                << TextShape::OneCDName << 70001 << false << threads;
            QTest::addRow("bytes, long prefix, large, %d threads", threads)
                << TextShape::LongPrefix << 70001 << false << threads;
        }
    }
    void sortByTextMatchesStableSort()
    {
        QFETCH(TextShape, shape);
        QFETCH(int, count);
        QFETCH(bool, collation);
        QFETCH(int, threads);
        setScanThreads(threads);
        const auto restore = qScopeGuard([] { setScanThreads(0); });
        QRandomGenerator rng(quint32(count) * 31 + quint32(shape) * 2 + quint32(collation));
        std::vector<QByteArray> texts;
        for (int i = 0; i < count; ++i)
            texts.push_back(makeText(shape, rng));
        const std::vector<int> order = shuffledItems(count, rng);
        std::vector<int> expected = order;
        if (collation) {
            std::vector<QString> decoded;
            for (const QByteArray& t : texts)
                decoded.push_back(fromAnsi(t));
            std::stable_sort(expected.begin(), expected.end(),
                             [&](int a, int b) { return decoded[size_t(a)] < decoded[size_t(b)]; });
        } else {
            std::stable_sort(expected.begin(), expected.end(),
                             [&](int a, int b) { return compareBytes(texts[size_t(a)], texts[size_t(b)]) < 0; });
        }
        ListSorter sorter;
        // Twice with the same sorter: the memory it keeps must not show.
        for (int run = 0; run < 2; ++run) {
            std::vector<int> sorted = order;
            sorter.sortTexts(
                sorted, [&](int item) { return QByteArrayView(texts[size_t(item)]); },
                collation ? KeyOrder::Collation : KeyOrder::Bytes, QLocale::c());
            QCOMPARE(sorted, expected);
        }
    }

    // Another locale's collation is its collator's; equal titles keep their order.
    void collationOfALocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("sv_SE") << "sv_SE";
    }
    void collationOfALocale()
    {
        QFETCH(QString, locale);
        const QLocale l(locale);
        QRandomGenerator rng(3);
        std::vector<QByteArray> texts;
        for (int i = 0; i < 3000; ++i)
            texts.push_back(makeText(i % 2 ? TextShape::Vocabulary : TextShape::ZeroAndHighBytes, rng));
        std::vector<int> order = shuffledItems(int(texts.size()), rng);
        std::vector<int> expected = order;
        const QCollator collator(l);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            return collator.compare(fromAnsi(texts[size_t(a)]), fromAnsi(texts[size_t(b)])) < 0;
        });
        ListSorter().sortTexts(
            order, [&](int item) { return QByteArrayView(texts[size_t(item)]); }, KeyOrder::Collation, l);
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
                for (int count : {0, 1, 255, 256, 3000, 100000})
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
        ListSorter().sortNumbers(
            order, [&](int item) { return numbers[size_t(item)]; }, descending);
        QCOMPARE(order, expected);
    }

    // A list's table: the header that chooses each order, and its key.
    void tableChoosesOrdersAndKeys()
    {
        QCOMPARE(orderForColumn(kTitleOrders, TitleColumn, TitleOrder::Size), TitleOrder::Title);
        QCOMPARE(orderForColumn(kTitleOrders, SizeColumn, TitleOrder::None), TitleOrder::Size);
        // A column without an order keeps the one in force.
        QCOMPARE(orderForColumn(kTitleOrders, CodeColumn, TitleOrder::SizeDown), TitleOrder::SizeDown);
        QCOMPARE(orderForColumn(kTitleOrders, -1, TitleOrder::Title), TitleOrder::Title);

        const Titles titles{{"b", "B", "a", "b"}, {2, 1, 2, 3}};
        auto sorted = [&](TitleOrder by) {
            std::vector<int> order{0, 1, 2, 3};
            ListSorter().sort(std::span<int>(order), titles, orderEntry(kTitleOrders, by), QLocale::c());
            return order;
        };
        QCOMPARE(sorted(TitleOrder::Title), (std::vector<int>{1, 2, 0, 3}));
        QCOMPARE(sorted(TitleOrder::None), (std::vector<int>{1, 2, 0, 3}));
        QCOMPARE(sorted(TitleOrder::Size), (std::vector<int>{1, 0, 2, 3}));
        QCOMPARE(sorted(TitleOrder::SizeDown), (std::vector<int>{3, 0, 2, 1}));
    }
};

QTEST_GUILESS_MAIN(TestOrdering)
#include "tst_ordering.moc"
