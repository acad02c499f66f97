// Text with formatting, written as rich text the way a word processor writes
// it, read back by the remarks reader.
//
// The input drives a generator: paragraphs of runs, each run with its own
// bold, italic, underline, strike-out and super- or subscript, its characters
// drawn from ASCII, the braces and backslash, Windows-1252 letters (written as
// \'hh), other Unicode characters and pairs (written as \uN with a fallback),
// and tabs. Property: the document reads back as exactly the generated text,
// every character with exactly its generated format.
#include "fuzz/fuzzsupport.h"
#include "fuzz/guisupport.h"
#include "readers/rtfreader.h"

#include "core/text/codec.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <vector>

using namespace lorvo;

namespace {

enum Attr : unsigned {
    Bold = 1,
    Italic = 2,
    Underline = 4,
    Strike = 8,
    Super = 16,
    Sub = 32,
    Break = 64, // the end of a paragraph
};

struct Char {
    char16_t ch;
    unsigned attrs;
    bool operator==(const Char&) const = default;
};

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_p(data), m_end(data + size) {}
    bool atEnd() const { return m_p >= m_end; }
    unsigned next() { return m_p < m_end ? *m_p++ : 0; }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
};

constexpr char16_t kOthers[] = {u'Ω', u'ж', u'中', u'€', u'é', u'ß', u'\u2028', u'ﬀ'};

void writeChar(QByteArray& rtf, std::vector<Char>& expected, char32_t c, unsigned attrs)
{
    if (c == u'\t') {
        rtf += "\\tab ";
    } else if (c == u'{' || c == u'}' || c == u'\\') {
        rtf += '\\';
        rtf += char(c);
    } else if (c < 0x80) {
        rtf += char(c);
    } else if (const QByteArray ansi = toAnsi(QString(QChar(char16_t(c)))); c <= 0xFFFF && ansi != "?") {
        rtf += "\\'" + ansi.toHex();
    } else {
        const QString s = QString::fromUcs4(&c, 1);
        for (const QChar u : s)
            rtf += "\\u" + QByteArray::number(qint16(u.unicode())) + '?';
    }
    if (c > 0xFFFF) {
        expected.push_back({QChar::highSurrogate(c), attrs});
        expected.push_back({QChar::lowSurrogate(c), attrs});
    } else {
        expected.push_back({char16_t(c), attrs});
    }
}

// What the reader gave: every character with its format, paragraphs ended by Break.
std::vector<Char> readBack(const QTextDocument& doc)
{
    std::vector<Char> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin())
            out.push_back({u'\n', Break});
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            unsigned a = 0;
            a |= cf.fontWeight() >= QFont::Bold ? Bold : 0;
            a |= cf.fontItalic() ? Italic : 0;
            a |= cf.fontUnderline() ? Underline : 0;
            a |= cf.fontStrikeOut() ? Strike : 0;
            a |= cf.verticalAlignment() == QTextCharFormat::AlignSuperScript ? Super : 0;
            a |= cf.verticalAlignment() == QTextCharFormat::AlignSubScript ? Sub : 0;
            for (const QChar c : f.text())
                out.push_back({c.unicode(), a});
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    lorvo::fuzz::startOffscreenGui(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    Input in(data, size);
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Sans;}}\r\n";
    std::vector<Char> expected;
    while (!in.atEnd()) {
        const unsigned op = in.next();
        if (op % 8 == 0) { // a paragraph ends
            rtf += "\\par\r\n";
            expected.push_back({u'\n', Break});
            continue;
        }
        unsigned attrs = in.next() & (Bold | Italic | Underline | Strike | Super | Sub);
        if ((attrs & Super) && (attrs & Sub))
            attrs &= ~Sub;
        rtf += '{';
        static constexpr std::pair<unsigned, const char*> kWords[] = {{Bold, "\\b"},       {Italic, "\\i"},
                                                                      {Underline, "\\ul"}, {Strike, "\\strike"},
                                                                      {Super, "\\super"},  {Sub, "\\sub"}};
        for (const auto& [a, word] : kWords) {
            if (attrs & a)
                rtf += word;
        }
        if (attrs)
            rtf += ' ';
        const unsigned length = 1 + op / 8 % 16;
        for (unsigned i = 0; i < length && !in.atEnd(); ++i) {
            const unsigned k = in.next();
            char32_t c;
            if (k < 160)
                c = char32_t(0x20 + k % 95); // ASCII, braces and backslash among them
            else if (k < 200)
                c = windows1252HighHalf()[k % 128];
            else if (k < 240)
                c = kOthers[k % std::size(kOthers)];
            else if (k < 250)
                c = U'\t';
            else
                c = U'\U0001F600' + (k - 250);
            writeChar(rtf, expected, c, attrs);
        }
        rtf += '}';
    }
    rtf += '}';
    // A paragraph break at the very end makes no empty paragraph.
    if (!expected.empty() && expected.back().attrs == Break)
        expected.pop_back();
    // Unassigned bytes of the page and control characters are not text.
    std::erase_if(expected, [](const Char& c) { return c.ch < 0x20 && c.ch != u'\t' && c.ch != u'\n'; });

    QTextDocument doc;
    readRtf(rtf, doc);
    const std::vector<Char> got = readBack(doc);
    if (got != expected) {
        std::fprintf(stderr, "written: %s\n", rtf.constData());
        FUZZ_CHECK(got == expected);
    }
    return 0;
}
