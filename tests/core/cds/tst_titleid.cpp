// Title IDs: how a text is read, the program's own spelling, and which texts
// name the same node or title.
#include "core/cds/titleid.h"

#include <QSet>
#include <QTest>

using namespace lorvo;

// Qt Test carries data columns in a QVariant, so IdKind has to be known to the meta-type system
// before addColumn and QFETCH can use it. The macro specializes a template and has to stand
// outside any namespace.
Q_DECLARE_METATYPE(lorvo::IdKind)

class TestTitleId : public QObject {
    Q_OBJECT

private slots:
    // The kind follows from the first letter alone, whatever comes after it. Rows without a code
    // put 0 in the last column as a filler, which read() does not compare.
    void read_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<IdKind>("kind");
        QTest::addColumn<bool>("hasCode");
        QTest::addColumn<int>("code");
        QTest::newRow("root") << QByteArray("R") << IdKind::Root << false << 0;
        QTest::newRow("root with a number") << QByteArray("R1") << IdKind::Root << false << 0;
        QTest::newRow("directory") << QByteArray("D12") << IdKind::Directory << true << 12;
        QTest::newRow("software") << QByteArray("S1001") << IdKind::Software << true << 1001;
        QTest::newRow("melody") << QByteArray("M42") << IdKind::Melody << true << 42;
        QTest::newRow("negative code") << QByteArray("S-5") << IdKind::Software << true << -5;
        QTest::newRow("leading zeros") << QByteArray("S01001") << IdKind::Software << true << 1001;
        QTest::newRow("plus sign") << QByteArray("S+7") << IdKind::Software << true << 7;
        QTest::newRow("blank after the letter") << QByteArray("S 7") << IdKind::Software << true << 7;
        QTest::newRow("no code") << QByteArray("S") << IdKind::Software << false << 0;
        QTest::newRow("not a number") << QByteArray("S12x") << IdKind::Software << false << 0;
        // One more than 2147483647, the largest 32-bit signed value. The kind stays Melody, but
        // there is no code.
        QTest::newRow("beyond 32 bits") << QByteArray("M2147483648") << IdKind::Melody << false << 0;
        QTest::newRow("lower-case letter") << QByteArray("s12") << IdKind::Other << false << 0;
        QTest::newRow("empty") << QByteArray() << IdKind::Other << false << 0;
    }
    // Besides TitleId::read, this holds the free functions idKind and softwareCodeOf to the same
    // rows, so the readings cannot drift apart.
    void read()
    {
        QFETCH(QByteArray, text);
        QFETCH(IdKind, kind);
        QFETCH(bool, hasCode);
        QFETCH(int, code);
        const TitleId id = TitleId::read(text);
        QCOMPARE(id.kind(), kind);
        QCOMPARE(idKind(text), kind);
        QCOMPARE(id.code().has_value(), hasCode);
        // A missing code must not be dereferenced, so the value is compared just where the row
        // expects one.
        if (hasCode)
            QCOMPARE(*id.code(), code);
        QCOMPARE(id.isTitle(), kind == IdKind::Software || kind == IdKind::Melody);
        QCOMPARE(id.isContainer(), kind == IdKind::Root || kind == IdKind::Directory);
        // M42 has a code and still must give none here, because the function answers for software
        // alone.
        QCOMPARE(softwareCodeOf(text).has_value(), hasCode && kind == IdKind::Software);
    }

    // An ID with a code is spelled anew from its number, so S01001 comes out as S1001. One without
    // a code keeps the text it was read from, as S12x does.
    void madeInTheProgramsSpelling()
    {
        QCOMPARE(TitleId::root().text(), QByteArray("R"));
        QCOMPARE(TitleId::directory(3).text(), QByteArray("D3"));
        QCOMPARE(TitleId::software(1001).text(), QByteArray("S1001"));
        QCOMPARE(TitleId::software(-5).text(), QByteArray("S-5"));
        QCOMPARE(TitleId::melody(42).text(), QByteArray("M42"));
        QCOMPARE(TitleId::read("S01001").text(), QByteArray("S1001"));
        QCOMPARE(TitleId::read("S12x").text(), QByteArray("S12x"));
    }

    void sameId_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("one text") << QByteArray("S1001") << QByteArray("S1001") << true;
        QTest::newRow("leading zero") << QByteArray("S01001") << QByteArray("S1001") << true;
        // Both texts read as code 1001, so they match through the number although neither is
        // spelled S1001.
        QTest::newRow("two spellings, neither the program's") << QByteArray("S01001") << QByteArray("S+1001") << true;
        QTest::newRow("zero and minus zero") << QByteArray("M0") << QByteArray("M-0") << true;
        QTest::newRow("directory spelled with a zero") << QByteArray("D01") << QByteArray("D1") << true;
        QTest::newRow("other code") << QByteArray("S1001") << QByteArray("S101") << false;
        QTest::newRow("prefix of the code") << QByteArray("S1") << QByteArray("S12") << false;
        QTest::newRow("other kind") << QByteArray("S12") << QByteArray("M12") << false;
        QTest::newRow("lower-case letter") << QByteArray("s12") << QByteArray("S12") << false;
        // Without a number to compare, the bytes decide, and S12x and S012x differ in theirs.
        QTest::newRow("no code: only its own text") << QByteArray("S12x") << QByteArray("S012x") << false;
        QTest::newRow("root") << QByteArray("R") << QByteArray("R") << true;
        // Both are of the kind Root and have no code, so again the texts decide.
        QTest::newRow("root and a number") << QByteArray("R") << QByteArray("R0") << false;
        QTest::newRow("empty and a letter") << QByteArray() << QByteArray("x") << false;
    }
    void sameId()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        // The slot has the same name as the free function and hides it inside the class, so the
        // namespace has to be given. Both orders of the arguments must agree.
        QCOMPARE(lorvo::sameId(a, b), same);
        QCOMPARE(lorvo::sameId(b, a), same);
        // The value type agrees, hash included, so a table keyed by it finds the same.
        QCOMPARE(TitleId::read(a) == TitleId::read(b), same);
        // Equal values must have equal hashes, while different values may share one, so nothing is
        // checked for those.
        if (same)
            QCOMPARE(qHash(TitleId::read(a)), qHash(TitleId::read(b)));
        QSet<TitleId> set{TitleId::read(a)};
        QCOMPARE(set.contains(TitleId::read(b)), same);
    }
};

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestTitleId)
#include "tst_titleid.moc"
