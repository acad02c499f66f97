/*
 * Checks the conversion between single-byte text and QString, and the title collation that works
 * on the same bytes. One test sends every byte value both ways; the others run on tables, where Qt
 * Test calls each slot once per row filled in by the slot of the same name ending in _data. The
 * class holds no fields, so the slots share no state and can run alone or in any order.
 */
#include "core/text/codec.h"
#include "core/text/ordering.h"

#include <QTest>

using namespace lorvo;

class TestCodec : public QObject {
    Q_OBJECT

private slots:
    void everyByteRoundTrips()
    {
        QByteArray all;
        // The counter is an int because an 8-bit one could never reach 256, and the loop would not
        // end.
        for (int b = 0; b < 256; ++b)
            all += char(b);
        const QString text = fromAnsi(all);
        // One character per byte, even for byte 0, which comes first here and must not be taken
        // for the end of the text.
        QCOMPARE(text.size(), 256);
        QCOMPARE(toAnsi(text), all);
    }

    void decodes_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("codePoint");
        QTest::newRow("ascii") << 0x41 << 0x41;
        QTest::newRow("euro") << 0x80 << 0x20AC;
        // The unassigned bytes decode to the code point of the same number. Without a character of
        // their own they could not come back in everyByteRoundTrips.
        QTest::newRow("unassigned 0x81") << 0x81 << 0x81;
        QTest::newRow("unassigned 0x8D") << 0x8D << 0x8D;
        QTest::newRow("unassigned 0x8F") << 0x8F << 0x8F;
        QTest::newRow("unassigned 0x90") << 0x90 << 0x90;
        QTest::newRow("unassigned 0x9D") << 0x9D << 0x9D;
        QTest::newRow("S caron") << 0x8A << 0x0160;
        QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
        QTest::newRow("no-break space") << 0xA0 << 0xA0;
        QTest::newRow("e acute") << 0xE9 << 0xE9;
        QTest::newRow("y diaeresis") << 0xFF << 0xFF;
    }
    void decodes()
    {
        QFETCH(int, byte);
        QFETCH(int, codePoint);
        const QString text = fromAnsi(QByteArray(1, char(byte)));
        QCOMPARE(text.size(), 1);
        QCOMPARE(int(text.at(0).unicode()), codePoint);
    }

    void encodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain") << QStringLiteral("DOOM 2") << QByteArray("DOOM 2");
        // The byte literal is split before the 5, since a hex escape takes in every hex digit
        // after it: \x805 would not fit in a char.
        QTest::newRow("latin and euro") << QStringLiteral(u"Caf\u00e9 \u20ac5")
                                        << QByteArray("Caf\xE9 \x80"
                                                      "5");
        QTest::newRow("outside the code page") << QStringLiteral(u"A\u0100B") << QByteArray("A?B");
        // Byte 0x80 already stands for the euro sign, so writing U+0080 as 0x80 would read back as
        // U+20AC.
        QTest::newRow("C1 point taken by another byte") << QStringLiteral(u"\u0080") << QByteArray("?");
        QTest::newRow("cyrillic") << QStringLiteral(u"\u0414\u0430") << QByteArray("??");
        // The character is two UTF-16 units, yet gives a single question mark: four units in,
        // three bytes out.
        QTest::newRow("one character beyond the BMP") << QStringLiteral(u"x\U0001F600y") << QByteArray("x?y");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void encodes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toAnsi(text), bytes);
    }

    void inCodePage_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<bool>("in");
        QTest::newRow("letter") << QStringLiteral("a") << true;
        QTest::newRow("question mark") << QStringLiteral("?") << true;
        QTest::newRow("e acute") << QStringLiteral(u"\u00e9") << true;
        QTest::newRow("euro") << QStringLiteral(u"\u20ac") << true;
        QTest::newRow("unassigned byte's C1 point") << QStringLiteral(u"\u0081") << true;
        QTest::newRow("C1 point taken by another byte") << QStringLiteral(u"\u0080") << false;
        QTest::newRow("a ogonek") << QStringLiteral(u"\u0105") << false;
        QTest::newRow("cyrillic") << QStringLiteral(u"\u0414") << false;
        QTest::newRow("high surrogate") << QString(QChar(0xD83D)) << false;
        QTest::newRow("low surrogate") << QString(QChar(0xDE00)) << false;
    }
    void inCodePage()
    {
        // Exactly the characters that survive toAnsi as themselves.
        QFETCH(QString, character);
        QFETCH(bool, in);
        QCOMPARE(isInCodePage(character.at(0)), in);
        // Ties the answer to the real conversion: U+0105 becomes "?", which reads back as a
        // different character, while a real "?" returns as itself.
        QCOMPARE(fromAnsi(toAnsi(character)) == character, in);
    }

    // The collation itself belongs to the locale; what callers rely on is a
    // consistent three-way answer over the decoded text.
    void collationIsAConsistentOrder()
    {
        const QList<QByteArray> titles = {"alpha", "Beta", "ZETA", "caf\xE9", "cafe", "", "DOOM", "DOOM II"};
        for (const QByteArray& a : titles) {
            QCOMPARE(collateTitles(a, a), 0);
            for (const QByteArray& b : titles) {
                const int ab = collateTitles(a, b);
                QVERIFY(ab == -1 || ab == 0 || ab == 1);
                QCOMPARE(collateTitles(b, a), -ab);
            }
        }
        QCOMPARE(collateTitles("alpha", "beta"), -1);
        QCOMPARE(collateTitles("DOOM", "DOOM II"), -1);
    }
};

QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
