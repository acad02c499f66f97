// The compact rows of a software-list fill hand back exactly what went in.
#include "core/catalogue/softwarerows.h"

#include <QByteArray>
#include <QTest>

using namespace lorvo;

namespace {

QByteArray titleOf(int i)
{
    // Lengths 0..75 in turn, so the rows fill their text blocks unevenly.
    return QByteArray(i % 76, char('A' + i % 26));
}

QByteArray cdNameOf(int i)
{
    return "CD" + QByteArray::number(i % 1000);
}

} // namespace

class TestSoftwareRows : public QObject {
    Q_OBJECT

private slots:
    // Enough rows for several text blocks; a second fill into the same rows
    // reuses their memory and must not show anything of the first.
    void rowsAcrossBlocksAndRefills()
    {
        SoftwareRows rows;
        for (int fill = 0; fill < 2; ++fill) {
            rows.clear();
            QVERIFY(rows.empty());
            const int count = fill == 0 ? 40000 : 30000;
            rows.reserve(count);
            for (int i = 0; i < count; ++i) {
                const int n = i + fill * 7;
                QVERIFY(rows.append(-n, qint64(n) * 1000003 - (qint64(1) << 40), titleOf(n), cdNameOf(n)));
            }
            QCOMPARE(rows.size(), count);
            for (int i = 0; i < count; ++i) {
                const int n = i + fill * 7;
                const SoftwareRow r = rows[i];
                QCOMPARE(r.code, -n);
                QCOMPARE(r.size, qint64(n) * 1000003 - (qint64(1) << 40));
                QCOMPARE(rows.sizeOf(i), r.size);
                QCOMPARE(r.title.toByteArray(), titleOf(n));
                QCOMPARE(r.cdName.toByteArray(), cdNameOf(n));
            }
        }
    }

    // Rows taken from record slots: a length byte larger than its slot is cut
    // to the slot, and a row's extra copied bytes never show in the next row.
    void rowsFromSlots()
    {
        QByteArray title(76, 'T');
        QByteArray cdName(12, 'C');
        SoftwareRows rows;
        title[0] = char(90);
        cdName[0] = char(200);
        QVERIFY(rows.appendSlots(1, 10, title.constData(), cdName.constData()));
        title[0] = char(2);
        title[1] = 'A';
        title[2] = 'B';
        cdName[0] = char(0);
        QVERIFY(rows.appendSlots(2, 20, title.constData(), cdName.constData()));
        QVERIFY(rows.append(3, 30, "PLAIN", "CD9"));
        QCOMPARE(rows.title(0).toByteArray(), QByteArray(75, 'T'));
        QCOMPARE(rows.cdName(0).toByteArray(), QByteArray(11, 'C'));
        QCOMPARE(rows.title(1).toByteArray(), QByteArray("AB"));
        QVERIFY(rows.cdName(1).isEmpty());
        QCOMPARE(rows.title(2).toByteArray(), QByteArray("PLAIN"));
        QCOMPARE(rows.cdName(2).toByteArray(), QByteArray("CD9"));
        QCOMPARE(rows.sizeOf(1), qint64(20));
    }

    void textsLongerThanALengthByteAreCut()
    {
        SoftwareRows rows;
        QVERIFY(rows.append(1, 2, QByteArray(300, 'T'), QByteArray(256, 'C')));
        QVERIFY(rows.append(3, 4, {}, {}));
        QCOMPARE(rows.title(0).size(), 255);
        QCOMPARE(rows.cdName(0).size(), 255);
        QVERIFY(rows.title(1).isEmpty());
        QVERIFY(rows.cdName(1).isEmpty());
        QCOMPARE(rows.code(1), 3);
    }
};

QTEST_GUILESS_MAIN(TestSoftwareRows)
#include "tst_softwarerows.moc"
