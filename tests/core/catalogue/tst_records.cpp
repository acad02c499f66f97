/*
 * Checks how catalogue records turn into fixed-size byte blocks and back, and how a text is taken
 * out of its slot, a length byte followed by the characters. The slot cases come first, since the
 * texts inside records have the same form. The layout tests then encode a record, compare chosen
 * bytes at their offsets and decode the same block again. The last test feeds in texts longer than
 * their slots. The tests share no state, so each can run alone.
 */
#include "core/catalogue/records.h"

#include <QTest>

using namespace lorvo;

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void slotTexts_data()
    {
        QTest::addColumn<QByteArray>("slot"); // a whole slot, length byte first
        QTest::addColumn<QByteArray>("expected");
        QByteArray junk(12, 'x');
        junk[0] = 0;
        QTest::newRow("zero length ignores the filler") << junk << QByteArray();
        // The literal is split because a hex escape takes in every hex digit after it: unsplit,
        // \x03ABC would be read as one escape.
        QTest::newRow("short text") << QByteArray("\x03"
                                                  "ABCxxxxxxxx",
                                                  12)
                                    << QByteArray("ABC");
        QTest::newRow("full slot") << QByteArray("\x0B"
                                                 "ABCDEFGHIJK",
                                                 12)
                                   << QByteArray("ABCDEFGHIJK");
        // The length byte says 90, but a 12-byte slot holds 11 characters after it, so 11 come
        // back.
        QTest::newRow("length over the slot is cut") << QByteArray("\x5A"
                                                                   "ABCDEFGHIJK",
                                                                   12)
                                                     << QByteArray("ABCDEFGHIJK");
        // Guards the length being read as unsigned: as a signed char, 0xFF would be -1 and not
        // exceed the slot.
        QTest::newRow("length 255 is cut") << QByteArray("\xFF"
                                                         "ABCDEFGHIJK",
                                                         12)
                                           << QByteArray("ABCDEFGHIJK");
        QTest::newRow("high bytes kept") << QByteArray("\x03\x80\xE9\xFFxxxxxxxx", 12) << QByteArray("\x80\xE9\xFF");
    }
    void slotTexts()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QByteArray, expected);
        // The size passed counts the length byte too, so the longest text is one less than it.
        QCOMPARE(slotText(slot.constData(), int(slot.size())).toByteArray(), expected);
    }

    void softwareLayout()
    {
        TSoftwareRecord r;
        r.Code = -5;
        r.Title = "DOOM";
        r.Size = 7000000;
        r.CDName = "CD01";
        r.CategoryId = 3;
        r.Year = 1993;
        r.Comments = "Shooter";
        const QByteArray bytes = encodeSoftware(r);
        QCOMPARE(bytes.size(), kSoftwareRecordSize);
        // Little-endian fields at their fixed offsets.
        QCOMPARE(bytes.mid(0, 4), QByteArray("\xFB\xFF\xFF\xFF"));
        QCOMPARE(bytes.mid(4, 5), QByteArray("\x04"
                                             "DOOM"));
        // 7000000 is 0x6ACFC0, stored lowest byte first in eight bytes. The explicit length keeps
        // the zero bytes, at which the literal would otherwise end.
        QCOMPARE(bytes.mid(80, 8), QByteArray("\xC0\xCF\x6A\x00\x00\x00\x00\x00", 8));
        QCOMPARE(bytes.mid(88, 5), QByteArray("\x04"
                                              "CD01"));
        QCOMPARE(bytes.mid(100, 4), QByteArray("\x03\x00\x00\x00", 4));
        QCOMPARE(bytes.mid(104, 2), QByteArray("\xC9\x07"));
        QCOMPARE(bytes.mid(106, 8), QByteArray("\x07"
                                               "Shooter"));

        // A round trip alone would pass if both directions shared a wrong offset, hence the byte
        // checks before it.
        const TSoftwareRecord back = decodeSoftware(bytes.constData());
        QCOMPARE(back.Code, r.Code);
        QCOMPARE(back.Title, r.Title);
        QCOMPARE(back.Size, r.Size);
        QCOMPARE(back.CDName, r.CDName);
        QCOMPARE(back.CategoryId, r.CategoryId);
        QCOMPARE(back.Year, r.Year);
        QCOMPARE(back.Comments, r.Comments);
    }

    void categoryAndMelodyLayouts()
    {
        const QByteArray c = encodeCategory({7, "Albums", 2});
        QCOMPARE(c.size(), kCategoryRecordSize);
        QCOMPARE(c.mid(0, 4), QByteArray("\x07\x00\x00\x00", 4));
        QCOMPARE(c.mid(4, 7), QByteArray("\x06"
                                         "Albums"));
        QCOMPARE(c.mid(28, 4), QByteArray("\x02\x00\x00\x00", 4));
        const TCategoryRecord cb = decodeCategory(c.constData());
        QCOMPARE(cb.Id, 7);
        QCOMPARE(cb.Name, QByteArray("Albums"));
        QCOMPARE(cb.Type, 2);

        // The negative size must come back with its sign, and -35000 is below the 16-bit minimum
        // of -32768.
        const QByteArray m = encodeMelody({45, 7, "Song", -35000});
        QCOMPARE(m.size(), kMelodyRecordSize);
        QCOMPARE(m.mid(4, 4), QByteArray("\x07\x00\x00\x00", 4));
        QCOMPARE(m.mid(8, 5), QByteArray("\x04"
                                         "Song"));
        const TMelodyRecord mb = decodeMelody(m.constData());
        QCOMPARE(mb.Code, 45);
        QCOMPARE(mb.AlbumCode, 7);
        QCOMPARE(mb.Title, QByteArray("Song"));
        QCOMPARE(mb.Size, qint64(-35000));
    }

    void encodingCutsLongTexts()
    {
        TSoftwareRecord r;
        r.Title = QByteArray(80, 'T');
        // Sixteen characters from offset 89 would run to 104, over CategoryId and into the first
        // byte of Year.
        r.CDName = "ABCDEFGHIJKLMNOP";
        // 255 is the most a single length byte can tell; 300 would wrap to 44.
        r.Comments = QByteArray(300, 'c');
        r.Year = 2004;
        const QByteArray bytes = encodeSoftware(r);
        QCOMPARE(bytes.size(), kSoftwareRecordSize);
        const TSoftwareRecord back = decodeSoftware(bytes.constData());
        QCOMPARE(back.Title, QByteArray(75, 'T'));
        QCOMPARE(back.CDName, QByteArray("ABCDEFGHIJK"));
        QCOMPARE(back.Comments, QByteArray(255, 'c'));
        QCOMPARE(back.Year, quint16(2004)); // the cut texts did not spill into their neighbours
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
