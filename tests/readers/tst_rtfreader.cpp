// The remarks reader: small documents read into a QTextDocument, checked as
// text with formats; hostile shapes (deep nesting, huge words, truncation);
// files; the demo catalogue's remarks.
#include "readers/multibytedecoder.h"
#include "readers/rtfreader.h"
#include "tests/readers/documentdump.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace lorvo;
using namespace lorvo::test;

namespace {

// Reads into a fresh document and returns its description in the notation of documentdump.h, so
// that one string comparison covers text, paragraph formats and character formats.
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
    // The empty entry before the first semicolon is colour 0, the automatic one. Colour 1 has red
    // 200, which is c8 in hexadecimal and shows as #c80000.
    QByteArray rtf = "{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}";
    QStringList blocks;
    // The loop watches the bytes written, not the number of paragraphs, so the size holds if the
    // paragraph text changes.
    for (int i = 0; rtf.size() < 1024 * 1024; ++i) {
        const QByteArray n = QByteArray::number(i);
        // One space after a control word ends the word and is not text; where two stand, the
        // second is shown. \pard resets the paragraph format only, so each run switches off its
        // own character format.
        rtf += "\\pard\\qc\\b Title " + n + "\\b0  plain text \\cf1 red\\cf0  and \\i italic\\i0\\par\r\n";
        const QString t = QString::fromLatin1(n);
        blocks << QStringLiteral("<c>[Title %1|b] plain text [red|#c80000] and [italic|i]").arg(t);
    }
    // The last \par opens no empty block, so the expected text needs nothing after the last
    // paragraph.
    rtf += "}";
    *expected = blocks.join(QStringLiteral(" | "));
    return rtf;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which runs once per row.
// The documents and code page tests go through read() above; platformDecoder tests the system's
// converter by itself, and the remaining ones load files or the output of an external program.
class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void documents_data();
    void documents();
    void codePages_data();
    void codePages();
    void platformDecoder_data();
    void platformDecoder();
    void replacesPreviousContent();
    void files_data();
    void files();
    void demoRemarks();
    void convertedDocuments_data();
    void convertedDocuments();
};

void TestRtfReader::documents_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    // The RTF stays raw bytes, while the expected text is taken as UTF-8, so characters such as €
    // can be written as they are.
    auto row = [](const char* name, const QByteArray& rtf, const char* expected) {
        QTest::newRow(name) << rtf << QString::fromUtf8(expected);
    };

    // Formatting runs.
    row("plain", R"({\rtf1 Hello world})", "Hello world");
    row("bold run", R"({\rtf1 a \b bold\b0  c})", "a [bold|b] c");
    row("italic, underline, strike, both", R"({\rtf1 \i it\i0 \ul ul\ulnone \strike st\strike0 \uldb db\ul0 \b\i bi})",
        "[it|i][ul|u][st|s][db|u][bi|b i]");
    // \fs counts half points: 20 is 10 pt and 32 is 16 pt. The space after "small" belongs to the
    // first run.
    row("fonts and sizes",
        R"({\rtf1\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}}\fs20 small \f1\fs32 big})",
        "[small |Arial 10pt][big|Times New Roman 16pt]");
    // \deff1 makes B the default before the font table has been read. \plain returns to B, not to
    // the A chosen last, and drops the bold as well.
    row("default font and plain", R"({\rtf1\deff1{\fonttbl{\f0 A;}{\f1 B;}}x\f0 y\b\plain z})", "[x|B][y|A][z|B]");
    row("font table without braces or semicolon", R"({\rtf1{\fonttbl\f0\fswiss Arial;\f1 Courier}\f1 x\f0 y})",
        "[x|Courier][y|Arial]");
    row("font name with 8-bit character", R"({\rtf1{\fonttbl{\f0 Caf\'e9{\*\panose 020b}}}x})", "[x|Café]");
    // An unknown number leaves the text without a font family; it does not fall back to font 0.
    row("unknown font number", R"({\rtf1{\fonttbl{\f0 Arial;}}\f7 x})", "x");
    // \cf0 picks the empty first entry and so removes the colour. \cb1 uses the same table for the
    // background.
    row("colours",
        R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1 red\cf2 blue\cf0 auto \cb1 back})",
        "[red|#ff0000][blue|#0000ff]auto [back|bg#ff0000]");
    // Both indexes give the automatic colour, so x and y have one format and join into a single
    // run.
    row("colour index outside the table", R"({\rtf1{\colortbl;\red255\green0\blue0;}\cf9 x\cf-3 y})", "xy");
    row("super- and subscript", R"({\rtf1 x\super 2\nosupersub  y\sub i})", "x[2|sup] y[i|sub]");
    row("raised and lowered text keeps its digits", R"({\rtf1 H{\dn4 2}O x\up6 2\up0  H\sub 2\sub0 O e{\super0 x}})",
        "H[2|sub]O x[2|sup] H[2|sub]O ex");
    row("hidden text", R"({\rtf1 a{\v hidden}b})", "ab");
    row("nested groups restore formatting", R"({\rtf1 a{\b b{\i c}d}e})", "a[b|b][c|b i][d|b]e");

    // Paragraphs.
    row("alignment", R"({\rtf1\qc centred\par\pard\qr right\par\pard\qj justified\par\pard plain\par})",
        "<c>centred | <r>right | <j>justified | plain");
    // A paragraph takes the format in force at its end, so \qc after the text still centres it.
    // Without a \pard the next paragraph inherits it.
    row("alignment given at the paragraph's end", R"({\rtf1 late\qc\par next})", "<c>late | <c>next");
    // The last paragraph has no \par, so the end of the document has to apply its format.
    row("alignment given at the document's end", R"({\rtf1 first\par last\qr})", "first | <r>last");
    row("paragraphs sharing a format, then another", R"({\rtf1\qc a\par b\par\pard c\par\qr d})",
        "<c>a | <c>b | c | <r>d");
    row("format changed at the end of a later paragraph", R"({\rtf1 a\par b\qc\par c})", "a | <c>b | <c>c");
    // \par leaves the character format alone: bold set at the start of b still holds in c.
    row("character format across paragraphs", R"({\rtf1 a\par\b b\par c})", "a | [b|b] | [c|b]");
    // The file counts in twips, 1440 to the inch, and the description in pixels, 96 to the inch,
    // so 15 twips make a pixel: 720 gives 48, -360 gives -24 and 120 gives 8.
    row("indents and spacing", R"({\rtf1\pard\li720\ri360\fi-360\sb240\sa120 indented\par\pard flat})",
        "<li48 ri24 fi-24 sb16 sa8>indented | flat");
    // A \par closes a paragraph. Two in a row leave an empty block between them, but the closing
    // one adds none after b.
    row("empty paragraphs, closing par", R"({\rtf1 a\par\par b\par})", "a |  | b");
    row("line break and tab", R"({\rtf1 a\line b\tab c})", "a\\nb\tc");
    // A raw line end only wraps the file, but one with a backslash before it counts as \par.
    row("raw line ends ignored, escaped line end breaks", "{\\rtf1 a\r\nb\\\nc}", "ab | c");
    // Each \cell becomes a tab and \row ends the block; the row's definition leaves no text.
    row("table as text", R"({\rtf1\trowd\cellx1000\cellx2000 \intbl A\cell B\cell\row after})", "A\tB\t | after");
    // The hidden x is dropped, but the \cell beside it still ends its cell; otherwise the columns
    // would shift.
    row("cell ending in hidden text", R"({\rtf1\intbl A{\v x\cell}B\cell\row})", "A\tB\t");
    // A nested row ends after its last cell, in the text or in its properties.
    row("nested table",
        R"({\rtf1\trowd\cellx4000\cellx8000\pard\intbl outer\cell\pard\intbl\itap2 level\nestcell two\nestcell)"
        R"({\*\nesttableprops\trowd\cellx2000\cellx4000\nestrow}{\nonesttables\par}\pard\intbl\itap1 parent\cell)"
        R"(\trowd\cellx4000\cellx8000\row\pard after\par})",
        "outer\tlevel\ttwo\t | parent\t | after");
    // Here \nestcell and \nestrow act as \cell and \row do, so the inner row gets a block of its
    // own.
    row("nested row in the text", R"({\rtf1\intbl\itap2 a\nestcell b\nestcell\nestrow\itap1 c\cell\row})",
        "a\tb\t | c\t");

    // Escapes and characters.
    row("escaped symbols", R"({\rtf1 \{x\} back\\slash nb\~sp soft\-hy non\_break})",
        "{x} back\\slash nb\u00a0sp soft\u00adhy non\u2011break");
    // Windows-1252 assigns no character to 0x81, so the byte passes through as U+0081.
    row("8-bit characters default to Windows-1252", R"({\rtf1 \'e9t\'e9 \'80 \'81})", "été € \u0081");
    row("unknown code page keeps Windows-1252", R"({\rtf1\ansi\ansicpg99999 \'e9})", "é");
    row("raw 8-bit byte", "{\\rtf1 caf\xe9}", "café");
    row("named characters", R"({\rtf1 \lquote a\rquote  \ldblquote b\rdblquote  \emdash\endash\bullet})",
        "‘a’ “b” —–•");
    row("unicode with fallback", R"({\rtf1 \u8364?\uc2\u8364\'80\'80 x\uc0\u916 y})", "€€ xΔy");
    row("negative unicode value", R"({\rtf1 \u-3913?})", "\uf0b7");
    // The two numbers are 0xD83D and 0xDE00 as unsigned values, the halves of U+1F600. The
    // fallback "?" between them must not keep them apart.
    row("surrogate pair", R"({\rtf1 \u-10179?\u-8704?})", "\U0001F600");
    row("lone surrogate", R"({\rtf1 \u55357? x})", "\ufffd x");
    row("lone second half after a format change", R"({\rtf1 a\b\u-8704?})", "a[\ufffd|b]");
    // The halves would fall into runs of different formats, so each becomes a replacement
    // character of its own.
    row("pair split by a format change", R"({\rtf1 \u-10179?\b\u-8704?})", "\ufffd[\ufffd|b]");
    row("lone surrogate in a font name", R"({\rtf1{\fonttbl{\f0 A\u-10179?;}}x})", "[x|A\ufffd]");
    // In a symbol font the byte 0xB7 and the code 0xF0B7 mean the same glyph and become the same
    // Unicode character. -3844 is 0xF0FC, the tick in Wingdings. Back in Arial, 0xB7 is the
    // ordinary middle dot.
    row("symbol font glyphs",
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}{\f2\fcharset2 Wingdings;}})"
        R"({\f1\'b7\u-3913?}{\f2\'a7\u-3844?}\'b7})",
        "[••|Symbol][▪✔|Wingdings][·|Arial]");
    row("control characters dropped", R"({\rtf1 a\u7?\'07b\u0? c})", "ab c");
    // Three fallback characters are due, but the group closes at once, so a and b after it are
    // kept.
    row("fallback skip ends with its group", R"({\rtf1\uc3 {\u8364}ab})", "€ab");

    // Destinations.
    row("unknown ignorable destinations", R"({\rtf1 a{\*\generator Foo;}b{\*\unknown {nested} text}c})", "abc");
    // The header is dropped, whereas the footnote's text moves to the end, after a rule. With no
    // \chftn in the document it gets no number.
    row("skipped destinations",
        R"({\rtf1{\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}a{\pict\pngblip 89504e47}b{\header H}c{\footnote F}d})",
        "abcd | <hr> | F");
    row("field shows its result", R"({\rtf1 see {\field{\*\fldinst HYPERLINK "x"}{\fldrslt here}} now})",
        "see here now");
    // The four bytes after \bin4 are data. Read as braces they would open and close groups.
    row("binary data skipped", "{\\rtf1 a{\\pict\\bin4 {}{}}b}", "ab");
    // The length reaches past the end of the input, so the rest counts as data and only the text
    // before it remains.
    row("binary length past the end", "{\\rtf1 a\\bin999 xyz", "a");
    row("unknown control words ignored", R"({\rtf1 a\foo123 b\xyz c\foo-5 d})", "abcd");
    row("old list numbering text shown, its definition skipped",
        R"({\rtf1{\pntext\'b7\tab}{\*\pn\pnlvlblt{\pntxtb\'b7}}item})", "·\titem");

    // Lists without stored numbers: numbers and bullets from the list table.
    // List 7: "1." then "a)"; list 8: Roman from 4, then legal "4.1" and a space;
    // list 9: bullets in a symbol font, Wingdings and a plain letter.
    const QByteArray listTables =
        R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}{\f2\fcharset2 Wingdings;}{\f3 Courier New;}})"
        R"({\*\listtable{\list\listtemplateid1{\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'00.;}{\levelnumbers\'01;}})"
        R"({\listlevel\levelnfc4\levelstartat1{\leveltext\'02\'01);}{\levelnumbers\'01;}}{\listname ;}\listid7})"
        R"({\list{\listlevel\levelnfc1\levelstartat4\levelfollow0{\leveltext\'02\'00.;}})"
        R"({\listlevel\levellegal1\levelfollow1{\leveltext\'03\'00.\'01;}}\listid8})"
        R"({\list{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}\f1}{\listlevel\levelnfc23{\leveltext\'01\'a7;}\f2})"
        R"({\listlevel\levelnfc23\levelfollow2{\leveltext\'01o;}\f3}\listid9}})"
        R"({\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}{\listoverride\listid8\ls2})"
        R"({\listoverride\listid7\listoverridecount1{\lfolevel\listoverridestartat\levelstartat5}\ls3})"
        R"({\listoverride\listid9\ls4}})";
    // The list tables leave the document's outermost group open; the body goes inside it and the
    // added brace closes it.
    auto listRow = [&](const char* name, const char* body, const char* expected) {
        QTest::newRow(name) << listTables + body + "}" << QString::fromUtf8(expected);
    };
    // Items of the second level do not disturb the first level's count, which goes on with 3. A
    // new first-level item restarts the second level at a).
    listRow("numbered list with a second level",
            R"(\pard\ls1 one\par two\par\pard\ls1\ilvl1 sub a\par sub b\par\pard\ls1 three\par\pard\ls1\ilvl1 again)",
            "1.\tone | 2.\ttwo | a)\tsub a | b)\tsub b | 3.\tthree | a)\tagain");
    // The first level has reached V, but legal numbering writes the parent's number in digits, so
    // the second level shows 5.1. \levelfollow1 puts a space after the number instead of a tab.
    listRow("Roman numbers from a start value, legal numbers", R"(\pard\ls2 a\par b\par\pard\ls2\ilvl1 c\par d)",
            "IV.\ta | V.\tb | 5.1 c | 5.2 d");
    // The override starts list 7 at 5 under \ls3 only; under \ls1 the same list still begins at 1.
    listRow("start value of a list override", R"(\pard\ls3 a\par b)", "5.\ta | 6.\tb");
    // The first two bullets come from symbol fonts and are turned into Unicode. \levelfollow2 puts
    // nothing after the number, so the letter o touches the text.
    listRow("bullets", R"(\pard\ls4 a\par\pard\ls4\ilvl1 b\par\pard\ls4\ilvl2 c)", "•\ta | ▪\tb | oc");
    // A stored number replaces the computed one, but the count goes on beneath it: the third item
    // is 3, neither 1 nor 10.
    listRow("stored number wins", R"({\listtext\pard\plain 1.\tab}\pard\ls1 a\par{\listtext 9.\tab}b\par c)",
            "1.\ta | 9.\tb | 3.\tc");
    listRow("empty item keeps its number", R"(\pard\ls1 \par b)", "1.\t | 2.\tb");
    // The list number is unknown in the first item, and list 7 has only two levels for the second.
    // Both lose their number and keep their text.
    listRow("unknown list, level past the list's", R"(\pard\ls99 a\par\pard\ls1\ilvl5 b)", "a | b");

    // Notes: the mark in the text, the note's text after a rule at the end.
    row("notes at the end",
        R"({\rtf1 Text{\super\chftn}{\footnote\pard\plain{\super\chftn} First \b note.} and{\super\chftn})"
        R"({\*\footnote\pard\plain\chftn  Second.}\par End.\par})",
        "Text[1|sup] and[2|sup] | End. | <hr> | [1|sup] First [note.|b] | [2|sup] Second.");
    // The mark is put in front when the note does not repeat it. A \par inside the note starts
    // another block, which gets no mark.
    row("note without its mark in its text", R"({\rtf1 a\chftn{\footnote Note\par two}})",
        "a[1|sup] | <hr> | [1|sup] Note | two");
    // The document supplies the star in both places, so no number is added.
    row("note with a mark of its own", R"({\rtf1 a{\super *}{\footnote{\super *} Star.}})",
        "a[*|sup] | <hr> | [*|sup] Star.");
    // The inner note is dropped whole, and d still belongs to the outer note.
    row("note in a note, skipped destination in a note", R"({\rtf1 a{\footnote b{\footnote c}{\*\x y}d}e)",
        "ae | <hr> | bd");

    // Damaged documents show what was read.
    row("truncated in text", R"({\rtf1{\fonttbl{\f0 Arial;}}\b bold text)", "[bold text|Arial b]");
    row("truncated in a paragraph", R"({\rtf1\qc cut)", "<c>cut");
    row("truncated after a backslash", "{\\rtf1 abc\\", "abc");
    // Half of a hex escape yields no character, not the digit that was read.
    row("truncated in a hex escape", "{\\rtf1 abc\\'e", "abc");
    row("truncated in a skipped group", R"({\rtf1 abc{\*\gen xyz)", "abc");
    // The half-read font name must not turn up as text.
    row("truncated in the font table", R"({\rtf1{\fonttbl{\f0 Ari)", "");
    // The document ends with its outermost group; what a damaged file has after it is not shown.
    row("text after the closing brace", R"({\rtf1 a}}b})", "a");
    row("text after closing braces too many", R"({\rtf1 one}} two}}} three)", "one");
    row("closing braces missing", R"({\rtf1 a{\b b)", "a[b|b]");
    // Input that does not begin as RTF is shown as plain text. Here a raw line end does start a
    // new block, and the control character is dropped.
    row("not rich text", "Just text\r\nline two\x01", "Just text | line two");
    row("empty", "", "");
    row("empty document", R"({\rtf1})", "");

    // Sizes that must not cost the stack or unbounded memory.
    const QByteArray deepOpen(100000, '{');
    const QByteArray deepClose(100000, '}');
    row("100 000 nested groups", "{\\rtf1 " + deepOpen + "deep" + deepClose + " end}", "deep end");
    row("100 000 opening braces", "{\\rtf1 a" + deepOpen + "b", "ab");
    // Bold and skipping must work in the deepest group too: y is skipped while x and z are bold.
    // Once the 300 groups have closed, w is plain again, so the closing braces are still counted
    // correctly.
    row("destination and formatting beyond the depth bound",
        "{\\rtf1 " + QByteArray(300, '{') + "\\b x{\\*\\skip y}z" + QByteArray(300, '}') + " w}", "[xz|b] w");
    row("megabyte control word", "{\\rtf1 a\\" + QByteArray(1024 * 1024, 'x') + " b}", "ab");
    // A number with too many digits is limited instead of overflowing: the size ends at 1638 pt,
    // and the huge negative indent leaves no left margin.
    row("megabyte number",
        "{\\rtf1 \\fs" + QByteArray(1024 * 1024, '9') + " big \\li-" + QByteArray(100, '9') + " x\\par}",
        "[big x|1638pt]");
    // Every list has the same id, and each level text holds 200 letters though its length byte
    // says 5, so five of them are shown.
    QByteArray lists = "{\\rtf1{\\*\\listtable";
    for (int i = 0; i < 100000; ++i)
        lists += "{\\list{\\listlevel{\\leveltext\\'05" + QByteArray(200, 'x') + ";}}\\listid1}";
    row("100 000 lists and long level texts", lists + "}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1 a}",
        "xxxxx\ta");
    QByteArray notes = "{\\rtf1 ";
    QString marks;
    QStringList noteBlocks;
    // The marks follow one another with no text between them and share a format, so they join into
    // one run, 123 and so on. The notes do not repeat their mark, so the reader puts it in front.
    for (int i = 1; i <= 10000; ++i) {
        notes += "\\chftn{\\footnote n}";
        marks += QString::number(i);
        noteBlocks << QStringLiteral("[%1|sup] n").arg(i);
    }
    QTest::newRow("10 000 notes") << notes + "}"
                                  << QStringLiteral("[%1|sup] | <hr> | %2").arg(marks, noteBlocks.join(u" | "));
    // Must be filled by megabyteDocument() before the row is added, since the row copies it.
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

void TestRtfReader::codePages_data()
{
    // The code page is not passed to the reader, which has to find it in the document. It only
    // tells codePages() which converter the row depends on.
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, int codePage, const QByteArray& rtf, const char* expected) {
        QTest::newRow(name) << codePage << rtf << QString::fromUtf8(expected);
    };
    // Shift-JIS: the second byte of a character may be an ASCII byte, written
    // as \'hh, as a plain character or as an escaped symbol.
    row("Shift-JIS document", 932, R"({\rtf1\ansi\ansicpg932 \'93\'fa\'96\'7b})", "日本");
    // The second bytes are A (0x41), an escaped backslash (0x5C) and an escaped brace (0x7B). Each
    // must complete the character begun before it and not be taken as text or markup.
    row("Shift-JIS second byte plain", 932, R"({\rtf1\ansi\ansicpg932 \'83A\'83\\\'96\{})", "アソ本");
    row("Shift-JIS single bytes", 932, R"({\rtf1\ansi\ansicpg932 a\'b1b})", "aｱb");
    // The font's character set governs both its name and the text written in it. Back in \f0 the
    // byte 0xE9 is read as Windows-1252 again.
    row("Shift-JIS font character set and font name", 932,
        R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset128 \'82\'6c\'82\'72 \'96\'be\'92\'a9;}}\f1\'93\'fa\f0\'e9})",
        "[日|ＭＳ 明朝][é|Arial]");
    row("Shift-JIS unicode with its two-byte fallback", 932, R"({\rtf1\ansicpg932\uc2\u26085\'93\'fa x})", "日 x");
    // The waiting first byte becomes a replacement character and must not swallow the paragraph
    // end.
    row("Shift-JIS first byte without its second", 932, R"({\rtf1\ansicpg932 a\'93\par b})", "a\ufffd | b");
    row("Shift-JIS first byte at the end", 932, R"({\rtf1\ansicpg932 a\'93})", "a\ufffd");
    // 0x20 cannot be a second byte, so it stays a space and the pairs after it are read in step.
    row("Shift-JIS characters after a broken one", 932, R"({\rtf1\ansicpg932 \'93\'20\'93\'fa\'96\'7b})",
        "\ufffd 日本");
    // The unassigned byte passes through as U+00D2, and the byte after it is still read as Greek.
    row("Greek after a byte the page leaves unassigned", 1253, R"({\rtf1\ansicpg1253 \'d2\'e1})", "\u00d2α");
    row("GBK document", 936, R"({\rtf1\ansi\ansicpg936 \'d6\'d0\'ce\'c4})", "中文");
    row("GBK font character set", 936,
        R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset134 SimSun;}}\f1\'d6\'d0\'ce\'c4\f0\'e9})",
        "[中文|SimSun][é|Arial]");
    row("Korean document", 949, R"({\rtf1\ansi\ansicpg949 \'c7\'d1\'b1\'b9})", "한국");
    row("Big5 document", 950, R"({\rtf1\ansi\ansicpg950 \'a4\'a4\'a4\'e5})", "中文");
    // The letter e is the second byte of the first character: 0xD0 0x65.
    row("Johab document", 1361, R"({\rtf1\ansi\ansicpg1361 \'d0e\'8a\'82})", "한국");
    row("GBK font code page", 936, R"({\rtf1{\fonttbl{\f0 A;}{\f1\cpg936 B;}}\f1\'d6\'d0\f0\'e9})", "[中|B][é|A]");
    row("Mac Japanese font character set", 10001, R"({\rtf1{\fonttbl{\f1\fcharset78 M;}}\f1\'93\'fa})", "[日|M]");
    // Single-byte pages other than the program's own.
    row("document code page", 1251, R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", "При");
    row("font character set", 1251, R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}}\f1\'cf\f0\'e9})",
        "[П|Arial Cyr][é|Arial]");
    row("DOS Cyrillic document", 866, R"({\rtf1\ansi\ansicpg866 \'8f\'e0\'a8})", "При");
    row("Greek font character set", 1253, R"({\rtf1{\fonttbl{\f1\fcharset161 G;}}\f1\'e1\'e2})", "[αβ|G]");
    row("Central European font code page", 1250, R"({\rtf1{\fonttbl{\f1\cpg1250 C;}}\f1\'9a\'e8})", "[šč|C]");
    // \mac alone selects the Mac Roman page, with no \ansicpg; \pc does the same for page 437 in
    // the last row.
    row("Mac Roman document", 10000, R"({\rtf1\mac \'8e\'d2})", "é“");
    row("KOI8-R document", 20866, R"({\rtf1\ansicpg20866 \'f0\'d2\'c9})", "При");
    row("DOS document", 437, R"({\rtf1\pc \'82\'b0})", "é░");
}

// The system's converter, whether or not Qt knows the code page itself.
void TestRtfReader::platformDecoder_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Shift-JIS pair") << 932 << QByteArray("\x93\xfa") << QStringLiteral(u"日");
    QTest::newRow("Shift-JIS single byte") << 932 << QByteArray("\xb1") << QStringLiteral(u"ｱ");
    // An empty result tells the caller that the bytes do not form a whole character.
    QTest::newRow("Shift-JIS first byte alone") << 932 << QByteArray("\x93") << QString();
    QTest::newRow("Shift-JIS bad second byte") << 932 << QByteArray("\x93\x20") << QString();
    QTest::newRow("GBK pair") << 936 << QByteArray("\xd6\xd0") << QStringLiteral(u"中");
    QTest::newRow("Korean pair") << 949 << QByteArray("\xc7\xd1") << QStringLiteral(u"한");
    QTest::newRow("Big5 pair") << 950 << QByteArray("\xa4\xa4") << QStringLiteral(u"中");
    QTest::newRow("Johab pair") << 1361 << QByteArray("\xd0\x65") << QStringLiteral(u"한");
    QTest::newRow("Cyrillic byte") << 1251 << QByteArray("\xcf") << QStringLiteral(u"П");
    QTest::newRow("DOS Cyrillic byte") << 866 << QByteArray("\x8f") << QStringLiteral(u"П");
}

void TestRtfReader::platformDecoder()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // A null decoder means the system has no such converter. The row is then skipped, since the
    // outcome says nothing about the program.
    const std::unique_ptr<MultiByteDecoder> decoder = openSystemDecoder(codePage);
    if (!decoder)
        QSKIP("depends on the platform: it has no converter for this code page");
    QCOMPARE(decoder->decode(bytes), expected);
    QCOMPARE(decoder->decode(bytes), expected); // no state left from one character to the next
}

void TestRtfReader::codePages()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    // Asks for the decoder first, so that a converter absent from this system skips the row and
    // does not look like a reading error.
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
    // Loading leaves no undo step, so the old text cannot be brought back by undoing.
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
        // Flushing inside the check makes a failed write show up here and not as a wrong result of
        // the reader.
        QVERIFY(f.flush());
    } else if (setup == QLatin1String("folder")) {
        // The path exists but is a folder, so a mere test for existence would not be enough.
        QVERIFY(QDir().mkpath(path));
    }
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old"));
    // Hides the read() helper inside this method. It starts as true and only a FileError clears
    // it; another exception would escape and fail the test.
    bool read = true;
    try {
        loadRtfFile(path, doc);
    } catch (const FileError&) {
        read = false;
    }
    QCOMPARE(read, loaded);
    // After a failure the document is empty: the old text must not stay and pass for the remarks
    // of the file that could not be read.
    QCOMPARE(describe(doc), loaded ? QStringLiteral("[from file|i]") : QString());
}

void TestRtfReader::demoRemarks()
{
    QTextDocument doc;
    // The macro has to expand to a string literal, because QStringLiteral accepts nothing else.
    loadRtfFile(QStringLiteral(LORVO_DEMO_REMARKS), doc);
    const QString text = doc.toPlainText();
    QVERIFY2(text.startsWith(QStringLiteral("Brightwave Media Services\n")), qPrintable(text.left(80)));
    // Nothing of the tables or control words leaks into the text.
    for (const char* leak : {"\\", "{", "}", "Sans;", "red0"})
        QVERIFY2(!text.contains(QLatin1String(leak)), leak);

    // Each pair holds a text to search for and the full description of its block. The first block
    // containing the text is taken, so the text must not occur in an earlier one. Black set by the
    // file shows as #000000, unlike the automatic colour, which shows nothing.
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
    // The last paragraph with text is also the last block, so no empty block trails it.
    QVERIFY(doc.lastBlock().text().contains(QStringLiteral("Eastbridge")));
}

// Documents written by a real converter at test time, where one is installed:
// lists, a note, raised and lowered text and a table, as a converter writes them.
void TestRtfReader::convertedDocuments_data()
{
    QTest::addColumn<QByteArray>("markdown");
    QTest::addColumn<QString>("text");      // the document's plain text
    QTest::addColumn<QString>("formatted"); // a run that must carry its format
    // An empty third column means that only the plain text is checked.
    QTest::newRow("numbered and bulleted lists")
        << QByteArray("1. first\n2. second\n3. third\n\n- apple\n- pear\n")
        << QStringLiteral("1.\tfirst\n2.\tsecond\n3.\tthird\n\u2022\tapple\n\u2022\tpear") << QString();
    // The empty line in the plain text is the block that draws the rule before the notes.
    QTest::newRow("note") << QByteArray("Some text.[^1]\n\n[^1]: The note text.\n")
                          << QStringLiteral("Some text.1\n\n1 The note text.")
                          << QStringLiteral("[Some text.|Helvetica][1|Helvetica sup] | <hr> | <sa12>[1|Helvetica sup]");
    QTest::newRow("lowered and raised") << QByteArray("H~2~O and mc^2^\n") << QStringLiteral("H2O and mc2")
                                        << QStringLiteral(
                                               "[H|Helvetica][2|Helvetica sub][O and mc|Helvetica][2|Helvetica sup]");
    // Each cell holds a paragraph of its own; its end is a tab.
    QTest::newRow("table") << QByteArray("| A | B |\n|---|---|\n| left | right |\n")
                           << QStringLiteral("A\n\tB\n\t\nleft\n\tright\n\t\n") << QString();
}

void TestRtfReader::convertedDocuments()
{
    QFETCH(QByteArray, markdown);
    QFETCH(QString, text);
    QFETCH(QString, formatted);
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty())
        QSKIP("no converter (pandoc) is installed to write the documents");
    QProcess convert;
    // -s makes pandoc write a complete document with its header and font table; without it the
    // output is only a fragment.
    convert.start(pandoc, {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("markdown"), QStringLiteral("-t"),
                           QStringLiteral("rtf")});
    QVERIFY(convert.waitForStarted());
    convert.write(markdown);
    // Closing the input tells pandoc that the text is complete. Otherwise it would go on waiting
    // for more, and the wait below would run out.
    convert.closeWriteChannel();
    QVERIFY(convert.waitForFinished(60000));
    QCOMPARE(convert.exitCode(), 0);
    const QByteArray rtf = convert.readAllStandardOutput();

    QTextDocument doc;
    readRtf(rtf, doc);
    // The plain text is compared whole, but the formats only as a part of the description, which
    // leaves room for other formatting the converter may add.
    QCOMPARE(doc.toPlainText(), text);
    if (!formatted.isEmpty())
        QVERIFY2(describe(doc).contains(formatted), qPrintable(describe(doc)));
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
