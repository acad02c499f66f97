/*
 * Pins how numbers are written as text and read back, and how two byte texts compare. Decimal
 * amounts are held as a qint64 count of ten-thousandths, so 7000000 stands for 700, and the caller
 * passes the decimal separator to each conversion. The tables concentrate on the edges: rounding,
 * signs, and the limits of the integer types. A text that can't be parsed must give an empty
 * optional, which keeps it apart from a valid zero. One test feeds the written form back to the
 * parser to show that the two agree.
 */
#include "core/text/numbers.h"

#include <QTest>
#include <limits>

using namespace lorvo;

using OptUnits = std::optional<qint64>;
// Lets addColumn and QFETCH carry the type through the test table. The macro has to stand at
// global scope, because it specializes a Qt template.
Q_DECLARE_METATYPE(OptUnits)
using OptWhole = std::optional<qint32>;
Q_DECLARE_METATYPE(OptWhole)

namespace {
// As an amount this is 922337203685477.5807; the magnitude of kMin is one unit larger, so it has
// no positive counterpart in a qint64.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
} // namespace

class TestNumbers : public QObject {
    Q_OBJECT

private slots:
    void sizeTextForms_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("point");
        QTest::addColumn<QByteArray>("comma");
        QTest::newRow("whole megabytes get .0") << qint64(7000000) << QByteArray("700.0") << QByteArray("700,0");
        QTest::newRow("four decimals") << qint64(123456) << QByteArray("12.3456") << QByteArray("12,3456");
        QTest::newRow("trailing zeros dropped") << qint64(5000) << QByteArray("0.5") << QByteArray("0,5");
        QTest::newRow("zero") << qint64(0) << QByteArray("0.0") << QByteArray("0,0");
        QTest::newRow("smallest unit") << qint64(1) << QByteArray("0.0001") << QByteArray("0,0001");
        QTest::newRow("negative fraction") << qint64(-257500) << QByteArray("-25.75") << QByteArray("-25,75");
        QTest::newRow("negative whole") << qint64(-7000000) << QByteArray("-700.0") << QByteArray("-700,0");
        // The whole part is 0 and can't carry a sign, so the minus has to come from the amount
        // itself.
        QTest::newRow("negative smallest") << qint64(-1) << QByteArray("-0.0001") << QByteArray("-0,0001");
        // Only 15 significant digits are kept: 9999999999999999 rounds up to 10000000000000000
        // units, which is 1000000000000 and still gets its ".0".
        QTest::newRow("16 digits rounded to a whole")
            << qint64(9999999999999999) << QByteArray("1000000000000.0") << QByteArray("1000000000000,0");
    }
    void sizeTextForms()
    {
        QFETCH(qint64, size);
        QFETCH(QByteArray, point);
        QFETCH(QByteArray, comma);
        QCOMPARE(sizeText(size, '.'), point);
        QCOMPARE(sizeText(size, ','), comma);
    }

    void decimalTextForms_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QByteArray>("expected"); // with '.'
        QTest::newRow("fraction") << qint64(3742500) << QByteArray("374.25");
        QTest::newRow("negative") << qint64(-257500) << QByteArray("-25.75");
        // Here decimalText differs from sizeText, which writes the same amount as "700.0".
        QTest::newRow("whole has no separator") << qint64(7000000) << QByteArray("700");
        QTest::newRow("zero") << qint64(0) << QByteArray("0");
        QTest::newRow("below one") << qint64(25) << QByteArray("0.0025");
        QTest::newRow("exactly 15 digits kept") << qint64(123456789012345) << QByteArray("12345678901.2345");
        // The 15 digits count from the first one, across the separator: 123456789012.3456 loses
        // its last 6, and the 5 before it becomes 6.
        QTest::newRow("16th digit rounds up") << qint64(1234567890123456) << QByteArray("123456789012.346");
        QTest::newRow("16th digit 5 rounds away from zero")
            << qint64(1234567890123455) << QByteArray("123456789012.346");
        QTest::newRow("16th digit 4 rounds down") << qint64(1234567890123454) << QByteArray("123456789012.345");
        QTest::newRow("negative rounds by magnitude") << qint64(-1234567890123456) << QByteArray("-123456789012.346");
        QTest::newRow("rounding carries into a new digit") << qint64(9999999999999999) << QByteArray("1000000000000");
        // The last four digits, 0049, fall away in rounding. No fraction is left, so the separator
        // must go as well.
        QTest::newRow("rounded fraction becomes whole") << qint64(1000000000000000049) << QByteArray("100000000000000");
        // Rounding 922337203685477.5807 up gives 922337203685478, which in units is more than a
        // qint64 can hold, so the rounded value can't be scaled back into one.
        QTest::newRow("largest") << kMax << QByteArray("922337203685478");
        // Negating this value in a qint64 would overflow, so its magnitude needs an unsigned type
        // or separate handling.
        QTest::newRow("smallest") << kMin << QByteArray("-922337203685478");
    }
    void decimalTextForms()
    {
        QFETCH(qint64, units);
        QFETCH(QByteArray, expected);
        QCOMPARE(decimalText(units, '.'), expected);
        // The rows give only the form with a point. It occurs at most once in each, so the
        // replacement changes nothing but the separator.
        QByteArray withComma = expected;
        withComma.replace('.', ',');
        QCOMPARE(decimalText(units, ','), withComma);
    }

    void wholeTextForms_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("zero") << qint64(0) << QByteArray("0");
        QTest::newRow("capacity") << qint64(650) << QByteArray("650");
        QTest::newRow("negative") << qint64(-5) << QByteArray("-5");
        QTest::newRow("15 digits") << qint64(123456789012345) << QByteArray("123456789012345");
        // The dropped digit is replaced by a zero to keep the magnitude: ...3456 rounds to ...346
        // and is written as ...3460.
        QTest::newRow("16 digits keep 15 significant") << qint64(1234567890123456) << QByteArray("1234567890123460");
    }
    void wholeTextForms()
    {
        QFETCH(qint64, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(wholeText(value), expected);
    }

    void parseDecimalCases_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<char>("sep");
        QTest::addColumn<OptUnits>("expected");
        // Holds no value, the result expected for every rejected text; OptUnits(0) is a successful
        // parse.
        const OptUnits bad;
        QTest::newRow("size text") << QByteArray("700.0") << '.' << OptUnits(7000000);
        QTest::newRow("comma size text") << QByteArray("700,0") << ',' << OptUnits(7000000);
        QTest::newRow("four decimals") << QByteArray("12.3456") << '.' << OptUnits(123456);
        QTest::newRow("blanks around") << QByteArray("  0.5\t") << '.' << OptUnits(5000);
        QTest::newRow("negative") << QByteArray("-25.75") << '.' << OptUnits(-257500);
        QTest::newRow("plus sign") << QByteArray("+1") << '.' << OptUnits(10000);
        // Digits may be absent on one side of the separator but not on both: ".5" and "5." parse,
        // "." does not.
        QTest::newRow("no whole part") << QByteArray(".5") << '.' << OptUnits(5000);
        QTest::newRow("separator without fraction") << QByteArray("5.") << '.' << OptUnits(50000);
        QTest::newRow("fifth decimal below half") << QByteArray("0.00004999") << '.' << OptUnits(0);
        QTest::newRow("fifth decimal above half") << QByteArray("1.23456") << '.' << OptUnits(12346);
        // Exact halves go to the even unit: 0.00005 is 0.5 units and gives 0, 0.00015 is 1.5 and
        // gives 2, 0.00025 is 2.5 and gives 2.
        QTest::newRow("tie to even, down") << QByteArray("0.00005") << '.' << OptUnits(0);
        QTest::newRow("tie to even, up") << QByteArray("0.00015") << '.' << OptUnits(2);
        QTest::newRow("tie to even, stays") << QByteArray("0.00025") << '.' << OptUnits(2);
        // This is 2.50001 units, so the digits after the fifth decimal must be looked at too;
        // stopping at the 5 would take it for a tie and give 2.
        QTest::newRow("just over a tie") << QByteArray("0.000250001") << '.' << OptUnits(3);
        QTest::newRow("negative tie") << QByteArray("-0.00015") << '.' << OptUnits(-2);
        QTest::newRow("largest") << QByteArray("922337203685477.5807") << '.' << OptUnits(kMax);
        QTest::newRow("smallest") << QByteArray("-922337203685477.5808") << '.' << OptUnits(kMin);
        QTest::newRow("one unit too big") << QByteArray("922337203685477.5808") << '.' << bad;
        // The digits before the last fit exactly as kMax. The final 5 makes a tie, and since kMax
        // is odd it rounds up, one unit past the range.
        QTest::newRow("rounding overflows") << QByteArray("922337203685477.58075") << '.' << bad;
        // Twenty digits exceed even an unsigned 64-bit integer, so the overflow has to be noticed
        // while the digits are gathered.
        QTest::newRow("whole part too big") << QByteArray("99999999999999999999") << '.' << bad;
        QTest::newRow("empty") << QByteArray("") << '.' << bad;
        QTest::newRow("blanks only") << QByteArray("   ") << '.' << bad;
        QTest::newRow("sign only") << QByteArray("-") << '.' << bad;
        QTest::newRow("separator only") << QByteArray(".") << '.' << bad;
        QTest::newRow("two separators") << QByteArray("1.2.3") << '.' << bad;
        QTest::newRow("other separator") << QByteArray("1,5") << '.' << bad;
        QTest::newRow("point with comma expected") << QByteArray("1.5") << ',' << bad;
        QTest::newRow("exponent") << QByteArray("1e5") << '.' << bad;
        QTest::newRow("inner blank") << QByteArray("1 000") << '.' << bad;
        QTest::newRow("two signs") << QByteArray("--1") << '.' << bad;
        QTest::newRow("letters") << QByteArray("abc") << '.' << bad;
        QTest::newRow("trailing letter") << QByteArray("12a") << '.' << bad;
    }
    void parseDecimalCases()
    {
        QFETCH(QByteArray, text);
        QFETCH(char, sep);
        QFETCH(OptUnits, expected);
        QCOMPARE(parseDecimal(text, sep), expected);
    }

    // Every size text reads back as the size it was made from (up to 15 digits).
    void sizeTextRoundTrip_data()
    {
        QTest::addColumn<qint64>("size");
        for (qint64 s : {qint64(0), qint64(1), qint64(-1), qint64(5000), qint64(123456), qint64(7000000),
                         qint64(-99999), qint64(123456789012345)})
            QTest::addRow("%lld", s) << s;
    }
    void sizeTextRoundTrip()
    {
        QFETCH(qint64, size);
        // Both calls need the same separator, as parseDecimal rejects the other one. The texts
        // have at most four decimals, so reading them involves no rounding.
        for (char sep : {'.', ','})
            QCOMPARE(parseDecimal(sizeText(size, sep), sep), OptUnits(size));
    }

    void parseWhole32Cases_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<OptWhole>("expected");
        QTest::newRow("capacity") << QByteArray("650") << OptWhole(650);
        QTest::newRow("blanks and sign") << QByteArray(" -5 ") << OptWhole(-5);
        QTest::newRow("plus") << QByteArray("+7") << OptWhole(7);
        QTest::newRow("largest") << QByteArray("2147483647") << OptWhole(std::numeric_limits<qint32>::max());
        QTest::newRow("smallest") << QByteArray("-2147483648") << OptWhole(std::numeric_limits<qint32>::min());
        // One past the largest value must fail rather than wrap round to -2147483648.
        QTest::newRow("too big") << QByteArray("2147483648") << OptWhole();
        QTest::newRow("too small") << QByteArray("-2147483649") << OptWhole();
        QTest::newRow("far too big") << QByteArray("99999999999999999999") << OptWhole();
        QTest::newRow("empty") << QByteArray("") << OptWhole();
        QTest::newRow("sign only") << QByteArray("-") << OptWhole();
        // A fraction makes the text invalid; it is not cut down to 6.
        QTest::newRow("decimal") << QByteArray("6.5") << OptWhole();
        QTest::newRow("word") << QByteArray("six") << OptWhole();
    }
    void parseWhole32Cases()
    {
        QFETCH(QByteArray, text);
        QFETCH(OptWhole, expected);
        QCOMPARE(parseWhole32(text), expected);
    }

    void byteOrder_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("upper case before lower") << QByteArray("ZETA") << QByteArray("alpha") << -1;
        QTest::newRow("prefix first") << QByteArray("DOOM") << QByteArray("DOOM II") << -1;
        QTest::newRow("equal") << QByteArray("Same") << QByteArray("Same") << 0;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << 0;
        // 0xE9 is 233 and 'z' is 122. As signed chars the first would be -23 and the order would
        // turn round.
        QTest::newRow("unsigned bytes") << QByteArray("\xE9") << QByteArray("z") << 1;
        // The length is given because the constructor would otherwise stop at the zero byte and
        // leave "ab", turning this into another prefix case.
        QTest::newRow("later byte decides") << QByteArray("ab\x01") << QByteArray("ab\x00", 3) << 1;
    }
    void byteOrder()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, expected);
        QCOMPARE(compareBytes(a, b), expected);
        // Swapping the texts must flip the sign exactly. Since the values themselves are compared,
        // compareBytes has to return -1, 0 or 1, not just any negative or positive number.
        QCOMPARE(compareBytes(b, a), -expected);
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
