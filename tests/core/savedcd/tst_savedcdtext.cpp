/*
 * Table-driven Qt Test checks of the text helpers for the saved CD file: padding to fixed widths,
 * finding the first character that is not a digit, formatting dates and trimming blanks. A slot
 * ending in _data fills a table, and Qt Test then runs the slot of the same name once per row,
 * with QFETCH reading the columns by name and type. The trims slot has no table and compares
 * directly.
 */
#include "core/savedcd/savedcdtext.h"

#include <QTest>

using namespace lorvo;

class TestSavedCDText : public QObject {
    Q_OBJECT
private slots:
    void padRight_data();
    void padRight();
    void padLeft_data();
    void padLeft();
    void firstNonDigit_data();
    void firstNonDigit();
    void dateText_data();
    void dateText();
    void trims();
};

void TestSavedCDText::padRight_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("shorter is filled") << QByteArray("ID") << 11 << QByteArray("ID         ");
    QTest::newRow("exact width") << QByteArray("CD00001") << 7 << QByteArray("CD00001");
    QTest::newRow("longer is cut") << QByteArray("CD0000123") << 7 << QByteArray("CD00001");
    QTest::newRow("empty") << QByteArray() << 3 << QByteArray("   ");
    // The t ends the hex escape, so the text is three bytes and width 5 adds two blanks.
    QTest::newRow("8-bit bytes count one each") << QByteArray("\xe9t\xe9") << 5 << QByteArray("\xe9t\xe9  ");
}

void TestSavedCDText::padRight()
{
    QFETCH(QByteArray, text);
    QFETCH(int, width);
    QFETCH(QByteArray, expected);
    QCOMPARE(PadRight(text, width), expected);
}

void TestSavedCDText::padLeft_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<char>("fill");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("blanks in front") << QByteArray("3.0") << 8 << ' ' << QByteArray("     3.0");
    QTest::newRow("other fill") << QByteArray("5") << 2 << '0' << QByteArray("05");
    QTest::newRow("exact width") << QByteArray("1000.000") << 8 << ' ' << QByteArray("1000.000");
    // Padding goes in front, but a cut takes from the end and does not round: nine characters
    // become the first eight.
    QTest::newRow("longer keeps its first characters") << QByteArray("1234.5678") << 8 << ' ' << QByteArray("1234.567");
    QTest::newRow("capacity of a million") << QByteArray("1000000.0") << 8 << ' ' << QByteArray("1000000.");
}

void TestSavedCDText::padLeft()
{
    QFETCH(QByteArray, text);
    QFETCH(int, width);
    QFETCH(char, fill);
    QFETCH(QByteArray, expected);
    QCOMPARE(PadLeft(text, width, fill), expected);
}

// The result is a one-based position: "12.5" gives 3. 0 means that no such character exists, so an
// empty text and "650" give the same answer.
void TestSavedCDText::firstNonDigit_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("digits only") << QByteArray("650") << 0;
    QTest::newRow("point") << QByteArray("12.5") << 3;
    QTest::newRow("comma") << QByteArray("12,5") << 3;
    QTest::newRow("first character") << QByteArray(".5") << 1;
    QTest::newRow("blank") << QByteArray("1 2") << 2;
    QTest::newRow("high byte") << QByteArray("7\xb7") << 2;
}

void TestSavedCDText::firstNonDigit()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    QCOMPARE(FirstNonDigit(text), expected);
}

void TestSavedCDText::dateText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("leading zeros") << QDate(2004, 3, 5) << QByteArray("05/03/2004");
    QTest::newRow("two-digit day and month") << QDate(2023, 12, 31) << QByteArray("31/12/2023");
    // Day and month are filled to two digits but the year is not filled to four.
    QTest::newRow("year as it comes") << QDate(999, 1, 2) << QByteArray("02/01/999");
}

void TestSavedCDText::dateText()
{
    QFETCH(QDate, date);
    QFETCH(QByteArray, expected);
    QCOMPARE(DateText(date), expected);
}

void TestSavedCDText::trims()
{
    QCOMPARE(trimBlanks(" \t No Name \r\n"), QByteArray("No Name"));
    QCOMPARE(trimBlanks("   "), QByteArray());
    QCOMPARE(trimBlanksRight("  MYCD01  "), QByteArray("  MYCD01"));
    // 0xA0 is the no-break space of Latin-1, which stays at both ends.
    QCOMPARE(trimBlanks("\xa0x\xa0"), QByteArray("\xa0x\xa0")); // only bytes up to the blank
}

QTEST_GUILESS_MAIN(TestSavedCDText)
#include "tst_savedcdtext.moc"
