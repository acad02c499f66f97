#include "readers/rtfreader.h"

#include "core/catalogue/fileread.h"
#include "core/text/codec.h"
#include "readers/codepages.h"
#include "readers/multibytedecoder.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace lorvo {

namespace {

// Longer control words are read to their end and ignored as unknown.
constexpr int kMaxWordLength = 32;
constexpr int kMaxFonts = 1024;
constexpr int kMaxColors = 1024;
constexpr int kMaxFontName = 256;
constexpr int kMaxSkipCount = 64;
// 22 inches: no sensible indent or spacing is larger.
constexpr int kMaxTwips = 31680;
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxHalfPoints = 3276;

enum class Kw : quint8 {
    SkipDest, // a destination that is never shown
    FontTable,
    ColorTable,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    Uc,
    U,
    Bin,
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    Font,
    FontSize,
    Foreground,
    Background,
    Super,
    Sub,
    NoSuperSub,
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    Par,
    Line,
    Tab,
    Char, // the character of the table entry
    FamilyRoman,
    FamilySwiss,
    FamilyModern,
    FamilyScript,
    FamilyDecor,
    FamilyTech,
    FamilyNil,
    Charset,
    CodePage,
    Red,
    Green,
    Blue,
};

struct Keyword {
    std::string_view name;
    Kw kw;
    char16_t ch = 0;
};

const std::vector<Keyword>& keywords()
{
    static const std::vector<Keyword> table = [] {
        std::vector<Keyword> k = {
            {"ansi", Kw::Ansi},
            {"ansicpg", Kw::AnsiCpg},
            {"b", Kw::Bold},
            {"bin", Kw::Bin},
            {"blue", Kw::Blue},
            {"bullet", Kw::Char, 0x2022},
            {"cb", Kw::Background},
            {"cell", Kw::Tab},
            {"cf", Kw::Foreground},
            {"chcbpat", Kw::Background},
            {"colortbl", Kw::ColorTable},
            {"cpg", Kw::CodePage},
            {"deff", Kw::Deff},
            {"emdash", Kw::Char, 0x2014},
            {"emspace", Kw::Char, 0x2003},
            {"endash", Kw::Char, 0x2013},
            {"enspace", Kw::Char, 0x2002},
            {"f", Kw::Font},
            {"fbidi", Kw::FamilyNil},
            {"fcharset", Kw::Charset},
            {"fdecor", Kw::FamilyDecor},
            {"fi", Kw::FirstIndent},
            {"fmodern", Kw::FamilyModern},
            {"fnil", Kw::FamilyNil},
            {"fonttbl", Kw::FontTable},
            {"froman", Kw::FamilyRoman},
            {"fs", Kw::FontSize},
            {"fscript", Kw::FamilyScript},
            {"fswiss", Kw::FamilySwiss},
            {"ftech", Kw::FamilyTech},
            {"green", Kw::Green},
            {"highlight", Kw::Background},
            {"i", Kw::Italic},
            {"ldblquote", Kw::Char, 0x201C},
            {"li", Kw::LeftIndent},
            {"lin", Kw::LeftIndent},
            {"line", Kw::Line},
            {"lquote", Kw::Char, 0x2018},
            {"ltrmark", Kw::Char, 0x200E},
            {"mac", Kw::Mac},
            {"nestcell", Kw::Tab},
            {"nestrow", Kw::Par},
            {"nosupersub", Kw::NoSuperSub},
            {"page", Kw::Par},
            {"par", Kw::Par},
            {"pard", Kw::Pard},
            {"pc", Kw::Pc},
            {"pca", Kw::Pca},
            {"plain", Kw::Plain},
            {"qc", Kw::AlignCenter},
            {"qd", Kw::AlignJustify},
            {"qj", Kw::AlignJustify},
            {"ql", Kw::AlignLeft},
            {"qmspace", Kw::Char, 0x2005},
            {"qr", Kw::AlignRight},
            {"rdblquote", Kw::Char, 0x201D},
            {"red", Kw::Red},
            {"ri", Kw::RightIndent},
            {"rin", Kw::RightIndent},
            {"row", Kw::Par},
            {"rquote", Kw::Char, 0x2019},
            {"rtlmark", Kw::Char, 0x200F},
            {"sa", Kw::SpaceAfter},
            {"sb", Kw::SpaceBefore},
            {"sect", Kw::Par},
            {"strike", Kw::Strike},
            {"striked", Kw::Strike},
            {"sub", Kw::Sub},
            {"super", Kw::Super},
            {"tab", Kw::Tab},
            {"u", Kw::U},
            {"uc", Kw::Uc},
            {"ul", Kw::Underline},
            {"uld", Kw::Underline},
            {"uldash", Kw::Underline},
            {"uldashd", Kw::Underline},
            {"uldashdd", Kw::Underline},
            {"uldb", Kw::Underline},
            {"ulhwave", Kw::Underline},
            {"ulldash", Kw::Underline},
            {"ulnone", Kw::UnderlineNone},
            {"ulth", Kw::Underline},
            {"ulthd", Kw::Underline},
            {"ulthdash", Kw::Underline},
            {"ulthdashd", Kw::Underline},
            {"ulthdashdd", Kw::Underline},
            {"ulthldash", Kw::Underline},
            {"ululdbwave", Kw::Underline},
            {"ulw", Kw::Underline},
            {"ulwave", Kw::Underline},
            {"v", Kw::Hidden},
            {"zwbo", Kw::Char, 0x200B},
            {"zwj", Kw::Char, 0x200D},
            {"zwnj", Kw::Char, 0x200C},
        };
        // Destinations whose content is never shown.
        for (std::string_view d : {"aftncn",
                                   "aftnsep",
                                   "aftnsepc",
                                   "annotation",
                                   "atnauthor",
                                   "atndate",
                                   "atnicn",
                                   "atnid",
                                   "atnparent",
                                   "atnref",
                                   "atntime",
                                   "atrfend",
                                   "atrfstart",
                                   "author",
                                   "bkmkend",
                                   "bkmkstart",
                                   "buptim",
                                   "category",
                                   "colorschememapping",
                                   "comment",
                                   "company",
                                   "creatim",
                                   "datafield",
                                   "datastore",
                                   "defchp",
                                   "defpap",
                                   "do",
                                   "doccomm",
                                   "docvar",
                                   "falt",
                                   "fchars",
                                   "ffdeftext",
                                   "ffentrymcr",
                                   "ffexitmcr",
                                   "ffformat",
                                   "ffhelptext",
                                   "ffl",
                                   "ffname",
                                   "ffstattext",
                                   "filetbl",
                                   "fldinst",
                                   "footer",
                                   "footerf",
                                   "footerl",
                                   "footerr",
                                   "footnote",
                                   "formfield",
                                   "ftncn",
                                   "ftnsep",
                                   "ftnsepc",
                                   "generator",
                                   "header",
                                   "headerf",
                                   "headerl",
                                   "headerr",
                                   "hlinkbase",
                                   "info",
                                   "keywords",
                                   "latentstyles",
                                   "lchars",
                                   "listoverridetable",
                                   "listpicture",
                                   "listtable",
                                   "mmathPr",
                                   "nonshppict",
                                   "objdata",
                                   "object",
                                   "operator",
                                   "panose",
                                   "pgdsctbl",
                                   "picprop",
                                   "pict",
                                   "pn",
                                   "pnseclvl",
                                   "pntxta",
                                   "pntxtb",
                                   "printim",
                                   "private",
                                   "revtbl",
                                   "rsidtbl",
                                   "shp",
                                   "shpinst",
                                   "stylesheet",
                                   "subject",
                                   "tc",
                                   "tcn",
                                   "template",
                                   "themedata",
                                   "title",
                                   "txe",
                                   "userprops",
                                   "wgrffmtfilter",
                                   "windowcaption",
                                   "writereservation",
                                   "writereservhash",
                                   "xe",
                                   "xform",
                                   "xmlattrname",
                                   "xmlattrvalue",
                                   "xmlclose",
                                   "xmlname",
                                   "xmlnstbl",
                                   "xmlopen"})
            k.push_back({d, Kw::SkipDest});
        std::sort(k.begin(), k.end(), [](const Keyword& a, const Keyword& b) { return a.name < b.name; });
        return k;
    }();
    return table;
}

const Keyword* findKeyword(std::string_view name)
{
    const auto& k = keywords();
    const auto it =
        std::lower_bound(k.begin(), k.end(), name, [](const Keyword& a, std::string_view n) { return a.name < n; });
    return it != k.end() && it->name == name ? &*it : nullptr;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Printable ASCII that is text as it stands.
bool isPlainText(char c)
{
    return c >= 0x20 && c < 0x7F && c != '{' && c != '}' && c != '\\';
}

bool looksLikeRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

// Formats built for the last few property sets. Runs and paragraphs switch
// between a handful of them, and finding one costs less than building it.
template <typename Props, typename Format> class RecentFormats {
public:
    RecentFormats() { m_entries.reserve(kKept); }
    const Format* find(const Props& p) const
    {
        for (const Entry& e : m_entries) {
            if (e.props == p)
                return &e.format;
        }
        return nullptr;
    }
    const Format& add(const Props& p, const Format& f)
    {
        if (m_entries.size() < kKept) {
            m_entries.push_back({p, f});
            return m_entries.back().format;
        }
        Entry& slot = m_entries[m_next];
        m_next = (m_next + 1) % kKept;
        slot = {p, f};
        return slot.format;
    }
    void clear()
    {
        m_entries.clear();
        m_next = 0;
    }

private:
    static constexpr size_t kKept = 16;
    struct Entry {
        Props props;
        Format format;
    };
    std::vector<Entry> m_entries;
    size_t m_next = 0;
};

class Reader {
public:
    Reader(QByteArrayView in, QTextDocument& doc) : m_p(in.data()), m_end(in.data() + in.size()), m_cursor(&doc)
    {
        m_stack.reserve(64);
        m_stack.emplace_back();
    }

    void run();

private:
    struct CharProps {
        int font = -1; // -1: the document's default font
        int halfPoints = kDefaultHalfPoints;
        int foreground = 0; // colour table index; 0 is the automatic colour
        int background = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        bool hidden = false;
        quint8 vertical = 0; // 0 normal, 1 superscript, 2 subscript
        bool operator==(const CharProps&) const = default;
    };
    struct ParaProps {
        quint8 align = 0; // 0 left, 1 centre, 2 right, 3 justify
        int left = 0;     // twips
        int right = 0;
        int first = 0;
        int before = 0;
        int after = 0;
        bool operator==(const ParaProps&) const = default;
    };
    enum class Dest : quint8 { Text, Skip, FontTable, ColorTable };
    struct Group {
        CharProps chars;
        ParaProps para;
        Dest dest = Dest::Text;
        quint8 uc = 1;
    };
    struct FontEntry {
        QString name;
        QFont::StyleHint hint = QFont::AnyStyle;
        int codePage = 0; // 0: the document's
    };
    // How 8-bit characters read: a single-byte code page's upper half, or a
    // double-byte code page's decoder.
    struct Coding {
        const char16_t* table = nullptr;
        MultiByteDecoder* decoder = nullptr;
        int codePage = 0;
    };

    Group& top() { return m_stack.back(); }
    Dest dest() const { return m_overflowSkipAt ? Dest::Skip : m_stack.back().dest; }
    void setDest(Dest d);

    void beginGroup();
    void endGroup();
    void controlWord();
    void controlSymbol();
    void keyword(const Keyword& k, bool hasParam, int param);
    void textByte(uchar b);
    void doubleByte(const Coding& coding, uchar b);
    void dropLead();
    void emitDecoded(const QString& text);
    void emitChar(char16_t c);
    void emitCodePoint(qint64 cp);
    bool beginText();
    void appendText(QStringView s);
    void appendText(QLatin1StringView s);

    void paragraphEnd();
    void insertBreak();
    void applyBlockProps(const ParaProps& para);
    void flushText();
    void finish();

    Coding codingOf(int codePage);
    const Coding& byteCoding();
    void commitFont();
    void commitColor();
    const FontEntry* font(int number) const;
    const QTextCharFormat& charFormat(const CharProps& p);
    const QTextBlockFormat& blockFormat(const ParaProps& p);

    const char* m_p;
    const char* m_end;
    QTextCursor m_cursor;

    std::vector<Group> m_stack;
    int m_overflow = 0;       // groups opened beyond the depth bound
    int m_overflowSkipAt = 0; // overflow level at which a skipped destination began; 0: none
    int m_skipChars = 0;      // fallback characters after \u still to skip

    int m_docCodePage = 1252;
    // Double-byte decoders opened so far, null where the platform has none.
    std::vector<std::pair<int, std::unique_ptr<MultiByteDecoder>>> m_decoders;
    int m_lead = -1; // the first byte of a two-byte character, waiting for the second
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    std::vector<std::optional<QColor>> m_colors;

    int m_fontNumber = -1;
    FontEntry m_font;
    bool m_fontPending = false;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    QString m_text; // text and paragraph separators not yet inserted, all in m_textProps
    CharProps m_textProps;
    bool m_sawSurrogate = false;
    bool m_breakPending = false; // a paragraph ended; the next block is made when content follows
    ParaProps m_blockProps;      // what the current block's format shows
    ParaProps m_lastPara;        // in force at the last content, or where the document's group closed

    int m_tableFont = INT_MIN;
    Coding m_coding;          // of the font m_tableFont
    Coding m_fontTableCoding; // of the font being defined
    RecentFormats<CharProps, QTextCharFormat> m_charFormats;
    RecentFormats<ParaProps, QTextBlockFormat> m_blockFormats;
};

void Reader::run()
{
    m_cursor.beginEditBlock();
    while (m_p < m_end) {
        const char c = *m_p++;
        switch (c) {
        case '{':
            beginGroup();
            break;
        case '}':
            endGroup();
            break;
        case '\\':
            controlWord();
            break;
        case '\r':
        case '\n':
            break;
        default:
            // A byte after a lead byte is the second byte of its character.
            if (m_skipChars == 0 && m_lead < 0 && isPlainText(c) && dest() == Dest::Text) {
                const char* start = m_p - 1;
                while (m_p < m_end && isPlainText(*m_p))
                    ++m_p;
                appendText(QLatin1StringView(start, m_p - start));
            } else {
                textByte(uchar(c));
            }
            break;
        }
    }
    finish();
}

void Reader::setDest(Dest d)
{
    if (m_overflow > 0) {
        // No state of its own to return to: the whole overflowing group is skipped.
        if (!m_overflowSkipAt)
            m_overflowSkipAt = m_overflow;
        return;
    }
    top().dest = d;
}

void Reader::beginGroup()
{
    dropLead();
    m_skipChars = 0;
    if (int(m_stack.size()) > kRtfMaxDepth)
        ++m_overflow;
    else
        m_stack.push_back(m_stack.back());
}

void Reader::endGroup()
{
    dropLead();
    m_skipChars = 0;
    if (m_overflow > 0) {
        if (m_overflowSkipAt == m_overflow)
            m_overflowSkipAt = 0;
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 2) {
        // The document's group ends its last paragraph and the document;
        // what a damaged file has after it is not part of it.
        if (m_stack.size() == 2)
            m_lastPara = top().para;
        m_p = m_end;
        return;
    }
    const Dest closing = m_stack.back().dest;
    m_stack.pop_back();
    if (closing == Dest::FontTable && m_fontPending)
        commitFont();
}

void Reader::controlWord()
{
    if (m_p >= m_end)
        return;
    if (!isLetter(*m_p)) {
        controlSymbol();
        return;
    }
    dropLead();
    const char* start = m_p;
    while (m_p < m_end && isLetter(*m_p))
        ++m_p;
    const qsizetype length = m_p - start;

    bool negative = false;
    if (m_p + 1 < m_end && *m_p == '-' && isDigit(m_p[1])) {
        negative = true;
        ++m_p;
    }
    bool hasParam = false;
    qint64 value = 0;
    while (m_p < m_end && isDigit(*m_p)) {
        hasParam = true;
        if (value <= qint64(INT_MAX))
            value = value * 10 + (*m_p - '0');
        ++m_p;
    }
    if (m_p < m_end && *m_p == ' ')
        ++m_p;
    value = std::min<qint64>(value, qint64(INT_MAX));
    const int param = int(negative ? -value : value);

    const Keyword* k = length <= kMaxWordLength ? findKeyword(std::string_view(start, size_t(length))) : nullptr;
    if (k && k->kw == Kw::Bin) {
        // Binary data is never text, whatever the group.
        if (hasParam && param > 0)
            m_p += std::min<qint64>(param, m_end - m_p);
        if (m_skipChars > 0)
            --m_skipChars;
        return;
    }
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    if (k)
        keyword(*k, hasParam, param);
}

void Reader::controlSymbol()
{
    const char c = *m_p++;
    if (c == '\'') {
        int value = -1;
        if (m_p < m_end && hexValue(*m_p) >= 0) {
            value = hexValue(*m_p++);
            if (m_p < m_end && hexValue(*m_p) >= 0)
                value = value * 16 + hexValue(*m_p++);
        }
        if (value >= 0)
            textByte(uchar(value));
        return;
    }
    if (m_lead >= 0 && (c == '\\' || c == '{' || c == '}')) {
        // An escaped byte as the second byte of a two-byte character.
        textByte(uchar(c));
        return;
    }
    dropLead();
    if (c == '*') {
        // An ignorable destination: none of them is shown here.
        setDest(Dest::Skip);
        return;
    }
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        emitChar(char16_t(c));
        break;
    case '~':
        emitChar(0x00A0);
        break;
    case '_':
        emitChar(0x2011);
        break;
    case '-':
        emitChar(0x00AD);
        break;
    case '\t':
        emitChar(u'\t');
        break;
    case '\r':
    case '\n':
        if (dest() == Dest::Text)
            paragraphEnd();
        break;
    default:
        break;
    }
}

void Reader::keyword(const Keyword& k, bool hasParam, int param)
{
    const bool on = !hasParam || param != 0;
    const int twips = std::clamp(param, -kMaxTwips, kMaxTwips);
    CharProps& chars = top().chars;
    ParaProps& para = top().para;
    switch (k.kw) {
    case Kw::SkipDest:
        setDest(Dest::Skip);
        break;
    case Kw::FontTable:
        setDest(Dest::FontTable);
        break;
    case Kw::ColorTable:
        setDest(Dest::ColorTable);
        m_colorSet = false;
        break;
    case Kw::Ansi:
    case Kw::Mac:
    case Kw::Pc:
    case Kw::Pca:
    case Kw::AnsiCpg: {
        const int cp = k.kw == Kw::Ansi  ? 1252
                       : k.kw == Kw::Mac ? 10000
                       : k.kw == Kw::Pc  ? 437
                       : k.kw == Kw::Pca ? 850
                                         : param;
        // A code page without a converter leaves the one in force.
        if (codingOf(cp).codePage != 0) {
            m_docCodePage = cp;
            m_tableFont = INT_MIN;
        }
        break;
    }
    case Kw::Deff:
        m_defaultFont = param;
        m_tableFont = INT_MIN;
        break;
    case Kw::Uc:
        top().uc = quint8(std::clamp(param, 0, kMaxSkipCount));
        break;
    case Kw::U:
        emitCodePoint(param < 0 && param >= -32768 ? param + 65536 : param);
        m_skipChars = top().uc;
        break;
    case Kw::Bin:
        break; // read with the control word
    case Kw::Plain:
        chars = CharProps{};
        break;
    case Kw::Bold:
        chars.bold = on;
        break;
    case Kw::Italic:
        chars.italic = on;
        break;
    case Kw::Underline:
        chars.underline = on;
        break;
    case Kw::UnderlineNone:
        chars.underline = false;
        break;
    case Kw::Strike:
        chars.strike = on;
        break;
    case Kw::Hidden:
        chars.hidden = on;
        break;
    case Kw::Font:
        if (dest() == Dest::FontTable) {
            if (m_fontPending)
                commitFont();
            m_fontNumber = param;
            m_font = FontEntry{};
            m_fontPending = true;
        } else {
            chars.font = param;
        }
        break;
    case Kw::FontSize:
        chars.halfPoints = param <= 0 ? kDefaultHalfPoints : std::clamp(param, 2, kMaxHalfPoints);
        break;
    case Kw::Foreground:
        chars.foreground = std::max(param, 0);
        break;
    case Kw::Background:
        chars.background = std::max(param, 0);
        break;
    case Kw::Super:
        chars.vertical = 1;
        break;
    case Kw::Sub:
        chars.vertical = 2;
        break;
    case Kw::NoSuperSub:
        chars.vertical = 0;
        break;
    case Kw::Pard:
        para = ParaProps{};
        break;
    case Kw::AlignLeft:
        para.align = 0;
        break;
    case Kw::AlignCenter:
        para.align = 1;
        break;
    case Kw::AlignRight:
        para.align = 2;
        break;
    case Kw::AlignJustify:
        para.align = 3;
        break;
    case Kw::LeftIndent:
        para.left = twips;
        break;
    case Kw::RightIndent:
        para.right = twips;
        break;
    case Kw::FirstIndent:
        para.first = twips;
        break;
    case Kw::SpaceBefore:
        para.before = twips;
        break;
    case Kw::SpaceAfter:
        para.after = twips;
        break;
    case Kw::Par:
        if (dest() == Dest::Text)
            paragraphEnd();
        break;
    case Kw::Line:
        emitChar(QChar::LineSeparator);
        break;
    case Kw::Tab:
        emitChar(u'\t');
        break;
    case Kw::Char:
        emitChar(k.ch);
        break;
    case Kw::FamilyRoman:
    case Kw::FamilySwiss:
    case Kw::FamilyModern:
    case Kw::FamilyScript:
    case Kw::FamilyDecor:
    case Kw::FamilyTech:
    case Kw::FamilyNil:
        if (dest() == Dest::FontTable) {
            m_font.hint = k.kw == Kw::FamilyRoman    ? QFont::Serif
                          : k.kw == Kw::FamilySwiss  ? QFont::SansSerif
                          : k.kw == Kw::FamilyModern ? QFont::TypeWriter
                          : k.kw == Kw::FamilyScript ? QFont::Cursive
                          : k.kw == Kw::FamilyDecor  ? QFont::Decorative
                                                     : QFont::AnyStyle;
        }
        break;
    case Kw::Charset:
        if (dest() == Dest::FontTable)
            m_font.codePage = codePageOfCharset(param);
        break;
    case Kw::CodePage:
        if (dest() == Dest::FontTable)
            m_font.codePage = param;
        break;
    case Kw::Red:
    case Kw::Green:
    case Kw::Blue:
        if (dest() == Dest::ColorTable) {
            (k.kw == Kw::Red ? m_red : k.kw == Kw::Green ? m_green : m_blue) = std::clamp(param, 0, 255);
            m_colorSet = true;
        }
        break;
    }
}

void Reader::textByte(uchar b)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    switch (dest()) {
    case Dest::Text:
    case Dest::FontTable: {
        const Coding& coding = byteCoding();
        if (coding.decoder)
            doubleByte(coding, b);
        else if (b >= 0x80)
            emitChar(coding.table[b - 0x80]);
        else if (b >= 0x20 || b == '\t')
            emitChar(char16_t(b));
        break;
    }
    case Dest::ColorTable:
        if (b == ';')
            commitColor();
        break;
    case Dest::Skip:
        break;
    }
}

// The bytes of a two-byte character are taken together, whether they come
// as two \'hh or as one \'hh and a plain character.
void Reader::doubleByte(const Coding& coding, uchar b)
{
    if (m_lead >= 0) {
        const char pair[2] = {char(m_lead), char(b)};
        m_lead = -1;
        const QString decoded = coding.decoder->decode(QByteArrayView(pair, 2));
        if (!decoded.isEmpty()) {
            emitDecoded(decoded);
            return;
        }
        emitChar(QChar::ReplacementCharacter);
        if (b >= 0x80)
            return;
        // Not a second byte: an ASCII byte is a character of its own.
    }
    if (isLeadByte(coding.codePage, b)) {
        m_lead = b;
        return;
    }
    if (b < 0x80) {
        if (b >= 0x20 || b == '\t')
            emitChar(char16_t(b));
        return;
    }
    const char single = char(b);
    const QString decoded = coding.decoder->decode(QByteArrayView(&single, 1));
    emitDecoded(decoded.isEmpty() ? QString(QChar::ReplacementCharacter) : decoded);
}

// A first byte whose second never came stands for a broken character.
void Reader::dropLead()
{
    if (m_lead < 0)
        return;
    m_lead = -1;
    emitChar(QChar::ReplacementCharacter);
}

void Reader::emitDecoded(const QString& text)
{
    for (const QChar c : text) {
        if (c.isSurrogate())
            m_sawSurrogate = true; // a pair stays a pair; a half is replaced when inserted
        emitChar(c.unicode());
    }
}

void Reader::emitChar(char16_t c)
{
    switch (dest()) {
    case Dest::Text:
        appendText(QStringView(&c, 1));
        break;
    case Dest::FontTable:
        if (c == u';')
            commitFont();
        else if (m_font.name.size() < kMaxFontName)
            m_font.name.append(QChar(c));
        break;
    default:
        break;
    }
}

void Reader::emitCodePoint(qint64 cp)
{
    if (cp == '\t') {
        emitChar(u'\t');
        return;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0 && cp != 0x85))
        return; // control characters
    const bool nonCharacter = (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
    if (cp > 0x10FFFF || nonCharacter)
        cp = 0xFFFD;
    if (cp >= 0xD800 && cp <= 0xDFFF) {
        // Half of a pair written as two \u: checked when the text is inserted.
        m_sawSurrogate = true;
        emitChar(char16_t(cp));
        return;
    }
    if (cp > 0xFFFF) {
        if (dest() != Dest::Text)
            return;
        const char16_t pair[2] = {QChar::highSurrogate(char32_t(cp)), QChar::lowSurrogate(char32_t(cp))};
        appendText(QStringView(pair, 2));
        return;
    }
    emitChar(char16_t(cp));
}

// Prepares the buffer for text in the current properties; false for hidden text.
bool Reader::beginText()
{
    const CharProps& props = top().chars;
    if (props.hidden)
        return false;
    if (m_breakPending)
        insertBreak();
    if (!m_text.isEmpty() && !(m_textProps == props))
        flushText();
    if (m_text.isEmpty())
        m_textProps = props;
    m_lastPara = top().para;
    return true;
}

void Reader::appendText(QStringView s)
{
    if (beginText())
        m_text.append(s);
}

void Reader::appendText(QLatin1StringView s)
{
    if (beginText())
        m_text.append(s);
}

void Reader::paragraphEnd()
{
    if (m_breakPending)
        insertBreak();
    applyBlockProps(top().para);
    m_breakPending = true;
}

// Paragraph breaks wait for content so that a document's closing \par makes no
// empty paragraph at its end. A paragraph formatted like the one before goes
// into the buffered text as a separator, so that such paragraphs are inserted
// at once: the new block takes the format of the block before it.
void Reader::insertBreak()
{
    m_breakPending = false;
    if (top().para == m_blockProps) {
        if (m_text.isEmpty())
            m_textProps = top().chars;
        m_text.append(QChar::ParagraphSeparator);
        return;
    }
    flushText();
    m_cursor.insertBlock(blockFormat(top().para), charFormat(top().chars));
    m_blockProps = top().para;
}

// A paragraph takes the paragraph properties in force where it ends. The
// cursor's block is the paragraph's own once the buffered text is inserted.
void Reader::applyBlockProps(const ParaProps& para)
{
    if (m_blockProps == para)
        return;
    flushText();
    m_cursor.setBlockFormat(blockFormat(para));
    m_blockProps = para;
}

void Reader::flushText()
{
    if (m_text.isEmpty())
        return;
    if (m_sawSurrogate) {
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            const QChar c = m_text[i];
            if (c.isHighSurrogate() && i + 1 < m_text.size() && m_text[i + 1].isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                m_text[i] = QChar::ReplacementCharacter;
        }
        m_sawSurrogate = false;
    }
    m_cursor.insertText(m_text, charFormat(m_textProps));
    m_text.resize(0);
}

void Reader::finish()
{
    dropLead();
    flushText();
    if (!m_breakPending)
        applyBlockProps(m_lastPara);
    m_cursor.endEditBlock();
}

Reader::Coding Reader::codingOf(int codePage)
{
    if (const char16_t* table = codePageHighHalf(codePage))
        return {table, nullptr, codePage};
    if (!isDoubleByteCodePage(codePage))
        return {};
    for (const auto& [number, decoder] : m_decoders) {
        if (number == codePage)
            return decoder ? Coding{nullptr, decoder.get(), codePage} : Coding{};
    }
    m_decoders.emplace_back(codePage, openMultiByteDecoder(codePage));
    MultiByteDecoder* decoder = m_decoders.back().second.get();
    return decoder ? Coding{nullptr, decoder, codePage} : Coding{};
}

// The coding of the font in force (of the font being defined, in the font
// table), or the document's where the font names none that can be read.
const Reader::Coding& Reader::byteCoding()
{
    if (dest() == Dest::FontTable) {
        m_fontTableCoding = codingOf(m_font.codePage);
        if (m_fontTableCoding.codePage == 0)
            m_fontTableCoding = codingOf(m_docCodePage);
        return m_fontTableCoding;
    }
    const int number = top().chars.font;
    if (number != m_tableFont) {
        const FontEntry* f = font(number);
        m_coding = codingOf(f ? f->codePage : 0);
        if (m_coding.codePage == 0)
            m_coding = codingOf(m_docCodePage);
        m_tableFont = number;
    }
    return m_coding;
}

void Reader::commitFont()
{
    if (m_fontPending && m_fontNumber >= 0 && (m_fonts.size() < kMaxFonts || m_fonts.contains(m_fontNumber))) {
        m_font.name = m_font.name.trimmed();
        m_fonts.insert(m_fontNumber, m_font);
        m_tableFont = INT_MIN;
        m_charFormats.clear();
    }
    m_fontPending = false;
    m_font = FontEntry{};
}

void Reader::commitColor()
{
    if (m_colors.size() < size_t(kMaxColors)) {
        m_colors.push_back(m_colorSet ? std::optional<QColor>(QColor(m_red, m_green, m_blue)) : std::nullopt);
        m_charFormats.clear();
    }
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
}

const Reader::FontEntry* Reader::font(int number) const
{
    const auto it = m_fonts.constFind(number < 0 ? m_defaultFont : number);
    return it == m_fonts.cend() ? nullptr : &*it;
}

const QTextCharFormat& Reader::charFormat(const CharProps& p)
{
    if (const QTextCharFormat* known = m_charFormats.find(p))
        return *known;
    QTextCharFormat f;
    if (const FontEntry* entry = font(p.font); entry && !entry->name.isEmpty()) {
        f.setFontFamilies(QStringList{entry->name});
        f.setFontStyleHint(entry->hint);
    }
    f.setFontPointSize(p.halfPoints / 2.0);
    if (p.bold)
        f.setFontWeight(QFont::Bold);
    if (p.italic)
        f.setFontItalic(true);
    if (p.underline)
        f.setFontUnderline(true);
    if (p.strike)
        f.setFontStrikeOut(true);
    if (p.vertical)
        f.setVerticalAlignment(p.vertical == 1 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
    auto colour = [this](int index) -> std::optional<QColor> {
        return index > 0 && size_t(index) < m_colors.size() ? m_colors[size_t(index)] : std::nullopt;
    };
    if (const auto c = colour(p.foreground))
        f.setForeground(*c);
    if (const auto c = colour(p.background))
        f.setBackground(*c);
    return m_charFormats.add(p, f);
}

const QTextBlockFormat& Reader::blockFormat(const ParaProps& p)
{
    if (const QTextBlockFormat* known = m_blockFormats.find(p))
        return *known;
    // Twips to pixels of a 96 dpi screen.
    constexpr double kPerTwip = 96.0 / 1440.0;
    QTextBlockFormat f;
    static constexpr std::array<Qt::Alignment, 4> kAlign = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                                            Qt::AlignJustify};
    f.setAlignment(kAlign[p.align]);
    f.setLeftMargin(std::max(p.left, 0) * kPerTwip);
    f.setRightMargin(std::max(p.right, 0) * kPerTwip);
    f.setTextIndent(p.first * kPerTwip);
    f.setTopMargin(std::max(p.before, 0) * kPerTwip);
    f.setBottomMargin(std::max(p.after, 0) * kPerTwip);
    return m_blockFormats.add(p, f);
}

// Plain text keeps its line breaks and tabs; other control characters go.
QString plainText(QByteArrayView bytes)
{
    QString text = fromAnsi(bytes);
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; });
    return text;
}

} // namespace

void readRtf(QByteArrayView rtf, QTextDocument& doc)
{
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    if (looksLikeRtf(rtf)) {
        Reader reader(rtf, doc);
        reader.run();
    } else {
        doc.setPlainText(plainText(rtf));
    }
    doc.setUndoRedoEnabled(undo);
}

void loadRtfFile(const QString& path, QTextDocument& doc)
{
    doc.clear();
    readRtf(readWholeFile(path, kRtfMaxFileSize, Oversize::Cut).bytes, doc);
}

} // namespace lorvo
