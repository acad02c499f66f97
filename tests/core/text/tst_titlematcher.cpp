// The title test of every search agrees with a plain search, byte for byte
// or with a..z and A..Z alike, for titles of every length up to a slot's,
// with the bytes past the title's end (which it may read) set to look like
// the pattern.
#include "core/text/titlematcher.h"
#include "tests/support/core/randomtitles.h"

#include <QByteArray>
#include <QTest>
#include <array>

using namespace lorvo;

namespace {

QByteArray folded(QByteArray text)
{
    for (char& c : text)
        c = char(titlematch::foldByte(uchar(c)));
    return text;
}

} // namespace

class TestTitleMatcher : public QObject {
    Q_OBJECT

private slots:
    void agreesWithPlainSearch_data()
    {
        QTest::addColumn<bool>("foldCase");
        QTest::newRow("byte for byte") << false;
        QTest::newRow("letters alike") << true;
    }
    void agreesWithPlainSearch()
    {
        QFETCH(bool, foldCase);
        test::RandomTitles random(7);
        int hits = 0, misses = 0;
        for (int i = 0; i < 20000; ++i) {
            const QByteArray title = random.word(random.below(76));
            QByteArray pattern = random.pattern(title, 5);
            if (i % 3 == 0) // the other case of its letters: a hit only when letters are alike
                pattern = pattern.toLower() == pattern ? pattern.toUpper() : pattern.toLower();
            // The title as it stands in a record: what follows it repeats the pattern.
            std::array<char, 160> record;
            for (size_t k = 0; k < record.size(); ++k)
                record[k] = pattern[qsizetype(k % size_t(pattern.size()))];
            std::copy(title.begin(), title.end(), record.begin());
            const QByteArray p = foldCase ? folded(pattern) : pattern;
            for (bool fromStart : {false, true}) {
                const QByteArray t = foldCase ? folded(title) : title;
                const bool expected = fromStart ? t.startsWith(p) : t.contains(p);
                const bool found = foldCase
                                       ? TitleMatcher<LetterCase::Folded>(p, fromStart)(record.data(), title.size())
                                       : TitleMatcher<LetterCase::Exact>(p, fromStart)(record.data(), title.size());
                (expected ? hits : misses) += 1;
                QVERIFY2(found == expected,
                         qPrintable(QString::fromLatin1(title.toHex()) + " / " + QString::fromLatin1(pattern.toHex())));
            }
        }
        QVERIFY(hits > 5000);
        QVERIFY(misses > 5000);
    }

    void emptyPatternMatchesEveryTitle()
    {
        const QByteArray title = "ANY";
        QVERIFY((TitleMatcher<LetterCase::Exact>(QByteArrayView(), false)(title.constData(), 0)));
        QVERIFY((TitleMatcher<LetterCase::Exact>(QByteArrayView(), true)(title.constData(), title.size())));
    }
};

QTEST_MAIN(TestTitleMatcher)
#include "tst_titlematcher.moc"
