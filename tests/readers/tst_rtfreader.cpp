// The remarks reader: small documents read into a QTextDocument, checked as
// text with formats; hostile shapes (deep nesting, huge words, truncation);
// files; the demo catalogue's remarks.
#include "readers/multibytedecoder.h"
#include "readers/rtfreader.h"
#include "tests/readers/documentdump.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace lorvo;
using namespace lorvo::test;

namespace {

QString read(QByteArrayView rtf)
{
    QTextDocument doc;
    readRtf(rtf, doc);
    return describe(doc);
}

// A document of about a megabyte: centred paragraphs with runs of bold,
// coloured and italic text. `expected` receives its description.
QByteArray megabyteDocument(QString* expected)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}";
    QStringList blocks;
    for (int i = 0; rtf.size() < 1024 * 1024; ++i) {
        const QByteArray n = QByteArray::number(i);
        rtf += "\\pard\\qc\\b Title " + n + "\\b0  plain text \\cf1 red\\cf0  and \\i italic\\i0\\par\r\n";
        const QString t = QString::fromLatin1(n);
        blocks << QStringLiteral("<c>[Title %1|b] plain text [red|#c80000] and [italic|i]").arg(t);
    }
    rtf += "}";
    *expected = blocks.join(QStringLiteral(" | "));
    return rtf;
}

} // namespace

class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void documents_data();
    void documents();
    void doubleByteCodePages_data();
    void doubleByteCodePages();
    void platformDecoder_data();
    void platformDecoder();
    void replacesPreviousContent();
    void files_data();
    void files();
    void demoRemarks();
};

void TestRtfReader::documents_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, const QByteArray& rtf, const char* expected) {
        QTest::newRow(name) << rtf << QString::fromUtf8(expected);
    };

    // Formatting runs.
    row("plain", R"({\rtf1 Hello world})", "Hello world");
    row("bold run", R"({\rtf1 a \b bold\b0  c})", "a [bold|b] c");
    row("italic, underline, strike, both", R"({\rtf1 \i it\i0 \ul ul\ulnone \strike st\strike0 \uldb db\ul0 \b\i bi})",
        "[it|i][ul|u][st|s][db|u][bi|b i]");
    row("fonts and sizes",
        R"({\rtf1\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}}\fs20 small \f1\fs32 big})",
        "[small |Arial 10pt][big|Times New Roman 16pt]");
    row("default font and plain", R"({\rtf1\deff1{\fonttbl{\f0 A;}{\f1 B;}}x\f0 y\b\plain z})", "[x|B][y|A][z|B]");
    row("font table without braces or semicolon", R"({\rtf1{\fonttbl\f0\fswiss Arial;\f1 Courier}\f1 x\f0 y})",
        "[x|Courier][y|Arial]");
    row("font name with 8-bit character", R"({\rtf1{\fonttbl{\f0 Caf\'e9{\*\panose 020b}}}x})", "[x|Café]");
    row("unknown font number", R"({\rtf1{\fonttbl{\f0 Arial;}}\f7 x})", "x");
    row("colours",
        R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1 red\cf2 blue\cf0 auto \cb1 back})",
        "[red|#ff0000][blue|#0000ff]auto [back|bg#ff0000]");
    row("colour index outside the table", R"({\rtf1{\colortbl;\red255\green0\blue0;}\cf9 x\cf-3 y})", "xy");
    row("super- and subscript", R"({\rtf1 x\super 2\nosupersub  y\sub i})", "x[2|sup] y[i|sub]");
    row("hidden text", R"({\rtf1 a{\v hidden}b})", "ab");
    row("nested groups restore formatting", R"({\rtf1 a{\b b{\i c}d}e})", "a[b|b][c|b i][d|b]e");

    // Paragraphs.
    row("alignment", R"({\rtf1\qc centred\par\pard\qr right\par\pard\qj justified\par\pard plain\par})",
        "<c>centred | <r>right | <j>justified | plain");
    row("alignment given at the paragraph's end", R"({\rtf1 late\qc\par next})", "<c>late | <c>next");
    row("alignment given at the document's end", R"({\rtf1 first\par last\qr})", "first | <r>last");
    row("paragraphs sharing a format, then another", R"({\rtf1\qc a\par b\par\pard c\par\qr d})",
        "<c>a | <c>b | c | <r>d");
    row("format changed at the end of a later paragraph", R"({\rtf1 a\par b\qc\par c})", "a | <c>b | <c>c");
    row("character format across paragraphs", R"({\rtf1 a\par\b b\par c})", "a | [b|b] | [c|b]");
    row("indents and spacing", R"({\rtf1\pard\li720\ri360\fi-360\sb240\sa120 indented\par\pard flat})",
        "<li48 ri24 fi-24 sb16 sa8>indented | flat");
    row("empty paragraphs, closing par", R"({\rtf1 a\par\par b\par})", "a |  | b");
    row("line break and tab", R"({\rtf1 a\line b\tab c})", "a\\nb\tc");
    row("raw line ends ignored, escaped line end breaks", "{\\rtf1 a\r\nb\\\nc}", "ab | c");
    row("table as text", R"({\rtf1\trowd\cellx1000\cellx2000 \intbl A\cell B\cell\row after})", "A\tB\t | after");

    // Escapes and characters.
    row("escaped symbols", R"({\rtf1 \{x\} back\\slash nb\~sp soft\-hy non\_break})",
        "{x} back\\slash nb\u00a0sp soft\u00adhy non\u2011break");
    row("8-bit characters default to Windows-1252", R"({\rtf1 \'e9t\'e9 \'80 \'81})", "été € \u0081");
    row("document code page", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", "При");
    row("unknown code page keeps Windows-1252", R"({\rtf1\ansi\ansicpg99999 \'e9})", "é");
    row("font character set", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}}\f1\'cf\f0\'e9})",
        "[П|Arial Cyr][é|Arial]");
    row("raw 8-bit byte", "{\\rtf1 caf\xe9}", "café");
    row("named characters", R"({\rtf1 \lquote a\rquote  \ldblquote b\rdblquote  \emdash\endash\bullet})",
        "‘a’ “b” —–•");
    row("unicode with fallback", R"({\rtf1 \u8364?\uc2\u8364\'80\'80 x\uc0\u916 y})", "€€ xΔy");
    row("negative unicode value", R"({\rtf1 \u-3913?})", "\uf0b7");
    row("surrogate pair", R"({\rtf1 \u-10179?\u-8704?})", "\U0001F600");
    row("lone surrogate", R"({\rtf1 \u55357? x})", "\ufffd x");
    row("control characters dropped", R"({\rtf1 a\u7?\'07b\u0? c})", "ab c");
    row("fallback skip ends with its group", R"({\rtf1\uc3 {\u8364}ab})", "€ab");

    // Destinations.
    row("unknown ignorable destinations", R"({\rtf1 a{\*\generator Foo;}b{\*\unknown {nested} text}c})", "abc");
    row("skipped destinations",
        R"({\rtf1{\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}a{\pict\pngblip 89504e47}b{\header H}c{\footnote F}d})",
        "abcd");
    row("field shows its result", R"({\rtf1 see {\field{\*\fldinst HYPERLINK "x"}{\fldrslt here}} now})",
        "see here now");
    row("binary data skipped", "{\\rtf1 a{\\pict\\bin4 {}{}}b}", "ab");
    row("binary length past the end", "{\\rtf1 a\\bin999 xyz", "a");
    row("unknown control words ignored", R"({\rtf1 a\foo123 b\xyz c\foo-5 d})", "abcd");
    row("old list numbering text shown, its definition skipped",
        R"({\rtf1{\pntext\'b7\tab}{\*\pn\pnlvlblt{\pntxtb\'b7}}item})", "·\titem");

    // Damaged documents show what was read.
    row("truncated in text", R"({\rtf1{\fonttbl{\f0 Arial;}}\b bold text)", "[bold text|Arial b]");
    row("truncated in a paragraph", R"({\rtf1\qc cut)", "<c>cut");
    row("truncated after a backslash", "{\\rtf1 abc\\", "abc");
    row("truncated in a hex escape", "{\\rtf1 abc\\'e", "abc");
    row("truncated in a skipped group", R"({\rtf1 abc{\*\gen xyz)", "abc");
    row("truncated in the font table", R"({\rtf1{\fonttbl{\f0 Ari)", "");
    // The document ends with its outermost group; what a damaged file has after it is not shown.
    row("text after the closing brace", R"({\rtf1 a}}b})", "a");
    row("text after closing braces too many", R"({\rtf1 one}} two}}} three)", "one");
    row("closing braces missing", R"({\rtf1 a{\b b)", "a[b|b]");
    row("not rich text", "Just text\r\nline two\x01", "Just text | line two");
    row("empty", "", "");
    row("empty document", R"({\rtf1})", "");

    // Sizes that must not cost the stack or unbounded memory.
    const QByteArray deepOpen(100000, '{');
    const QByteArray deepClose(100000, '}');
    row("100 000 nested groups", "{\\rtf1 " + deepOpen + "deep" + deepClose + " end}", "deep end");
    row("100 000 opening braces", "{\\rtf1 a" + deepOpen + "b", "ab");
    row("destination and formatting beyond the depth bound",
        "{\\rtf1 " + QByteArray(300, '{') + "\\b x{\\*\\skip y}z" + QByteArray(300, '}') + " w}", "[xz|b] w");
    row("megabyte control word", "{\\rtf1 a\\" + QByteArray(1024 * 1024, 'x') + " b}", "ab");
    row("megabyte number",
        "{\\rtf1 \\fs" + QByteArray(1024 * 1024, '9') + " big \\li-" + QByteArray(100, '9') + " x\\par}",
        "[big x|1638pt]");
    QString expected;
    const QByteArray big = megabyteDocument(&expected);
    QTest::newRow("megabyte document") << big << expected;
}

void TestRtfReader::documents()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(read(rtf), expected);
}

void TestRtfReader::doubleByteCodePages_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, int codePage, const QByteArray& rtf, const char* expected) {
        QTest::newRow(name) << codePage << rtf << QString::fromUtf8(expected);
    };
    // Shift-JIS: the second byte of a character may be an ASCII byte, written
    // as \'hh, as a plain character or as an escaped symbol.
    row("Shift-JIS document", 932, R"({\rtf1\ansi\ansicpg932 \'93\'fa\'96\'7b})", "日本");
    row("Shift-JIS second byte plain", 932, R"({\rtf1\ansi\ansicpg932 \'83A\'83\\\'96\{})", "アソ本");
    row("Shift-JIS single bytes", 932, R"({\rtf1\ansi\ansicpg932 a\'b1b})", "aｱb");
    row("Shift-JIS font character set and font name", 932,
        R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset128 \'82\'6c\'82\'72 \'96\'be\'92\'a9;}}\f1\'93\'fa\f0\'e9})",
        "[日|ＭＳ 明朝][é|Arial]");
    row("Shift-JIS unicode with its two-byte fallback", 932, R"({\rtf1\ansicpg932\uc2\u26085\'93\'fa x})", "日 x");
    row("Shift-JIS first byte without its second", 932, R"({\rtf1\ansicpg932 a\'93\par b})", "a\ufffd | b");
    row("Shift-JIS first byte at the end", 932, R"({\rtf1\ansicpg932 a\'93})", "a\ufffd");
    row("GBK document", 936, R"({\rtf1\ansi\ansicpg936 \'d6\'d0\'ce\'c4})", "中文");
    row("GBK font character set", 936,
        R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset134 SimSun;}}\f1\'d6\'d0\'ce\'c4\f0\'e9})",
        "[中文|SimSun][é|Arial]");
    row("Korean document", 949, R"({\rtf1\ansi\ansicpg949 \'c7\'d1\'b1\'b9})", "한국");
    row("Big5 document", 950, R"({\rtf1\ansi\ansicpg950 \'a4\'a4\'a4\'e5})", "中文");
    row("Johab document", 1361, R"({\rtf1\ansi\ansicpg1361 \'d0e\'8a\'82})", "한국");
}

// The system's converter, whether or not Qt knows the code page itself.
void TestRtfReader::platformDecoder_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Shift-JIS pair") << 932 << QByteArray("\x93\xfa") << QStringLiteral(u"日");
    QTest::newRow("Shift-JIS single byte") << 932 << QByteArray("\xb1") << QStringLiteral(u"ｱ");
    QTest::newRow("Shift-JIS first byte alone") << 932 << QByteArray("\x93") << QString();
    QTest::newRow("Shift-JIS bad second byte") << 932 << QByteArray("\x93\x20") << QString();
    QTest::newRow("GBK pair") << 936 << QByteArray("\xd6\xd0") << QStringLiteral(u"中");
    QTest::newRow("Korean pair") << 949 << QByteArray("\xc7\xd1") << QStringLiteral(u"한");
    QTest::newRow("Big5 pair") << 950 << QByteArray("\xa4\xa4") << QStringLiteral(u"中");
    QTest::newRow("Johab pair") << 1361 << QByteArray("\xd0\x65") << QStringLiteral(u"한");
}

void TestRtfReader::platformDecoder()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const std::unique_ptr<MultiByteDecoder> decoder = openSystemDecoder(codePage);
    if (!decoder)
        QSKIP("depends on the platform: it has no converter for this code page");
    QCOMPARE(decoder->decode(bytes), expected);
    QCOMPARE(decoder->decode(bytes), expected); // no state left from one character to the next
}

void TestRtfReader::doubleByteCodePages()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    if (!openCodePageDecoder(codePage))
        QSKIP("depends on the platform: it has no converter for this code page");
    QCOMPARE(read(rtf), expected);
}

void TestRtfReader::replacesPreviousContent()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old"));
    readRtf(R"({\rtf1 \b new})", doc);
    QCOMPARE(describe(doc), QStringLiteral("[new|b]"));
    QVERIFY(!doc.isUndoAvailable());
}

void TestRtfReader::files_data()
{
    QTest::addColumn<QString>("setup"); // "file", "missing", "folder"
    QTest::addColumn<bool>("loaded");
    QTest::newRow("file") << QStringLiteral("file") << true;
    QTest::newRow("missing") << QStringLiteral("missing") << false;
    QTest::newRow("folder in its place") << QStringLiteral("folder") << false;
}

void TestRtfReader::files()
{
    QFETCH(QString, setup);
    QFETCH(bool, loaded);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Remarks.rtf"));
    if (setup == QLatin1String("file")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(R"({\rtf1 \i from file})") > 0);
        QVERIFY(f.flush());
    } else if (setup == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    }
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old"));
    bool read = true;
    try {
        loadRtfFile(path, doc);
    } catch (const FileError&) {
        read = false;
    }
    QCOMPARE(read, loaded);
    QCOMPARE(describe(doc), loaded ? QStringLiteral("[from file|i]") : QString());
}

void TestRtfReader::demoRemarks()
{
    QTextDocument doc;
    loadRtfFile(QStringLiteral(LORVO_DEMO_REMARKS), doc);
    const QString text = doc.toPlainText();
    QVERIFY2(text.startsWith(QStringLiteral("Brightwave Media Services\n")), qPrintable(text.left(80)));
    // Nothing of the tables or control words leaks into the text.
    for (const char* leak : {"\\", "{", "}", "Sans;", "red0"})
        QVERIFY2(!text.contains(QLatin1String(leak)), leak);

    const char* blocks[][2] = {
        {"Brightwave Media Services", "<c>[Brightwave Media Services|Sans 16pt b #0046a0]"},
        {"compilations since", "<c>[Software and melody compilations since 1996|Sans 10pt i #000000]"},
        {"Dear customer", "[Dear customer,|Sans 10pt #000000]"},
        {"Please note", "[Please note:|Sans 10pt b #be1e1e][ a CD may not hold more than its capacity. The default "
                        "capacity of this catalogue is |Sans 10pt #000000][700 MB|Sans 10pt b #000000][; you can "
                        "change it for every CD.|Sans 10pt #000000]"},
        {"How to order", "[How to order|Sans 10pt b #000000]"},
        {"1. Choose", "<li24>[1. Choose a category and add titles with the |Sans 10pt #000000][Add|Sans 10pt b "
                      "#000000][ button, the Enter key or by dragging.|Sans 10pt #000000]"},
        {"Delivery", "[Delivery within five working days. Prices on our web page.|Sans 10pt #00783c]"},
        {"Nos clients", "[Nos clients français sont les bienvenus: commande à la carte, café offert au salon. Wir "
                        "freuen uns auch über Bestellungen aus Österreich. ¡Gracias a nuestros clientes "
                        "españoles!|Serif 10pt i #000000]"},
        {"Harbour Street", "<r>[Brightwave Media Services Ltd., Harbour Street 17, Eastbridge|Sans 8pt #000000]"},
    };
    for (const auto& b : blocks)
        QCOMPARE(describeBlockWith(doc, QString::fromUtf8(b[0])), QString::fromUtf8(b[1]));
    QVERIFY(doc.lastBlock().text().contains(QStringLiteral("Eastbridge")));
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
