/*
 * Turns RTF bytes into paragraphs and formatted text in a QTextDocument, and loads input that does
 * not begin like RTF as plain text. Reader walks the bytes once: braces push and pop a stack of
 * properties, control words change the top of that stack or its destination, and the destination
 * decides whether a byte becomes text, part of a font name, a colour or a list level's text. Text
 * gathers in a buffer that goes to the document through one cursor when a format changes. Fonts,
 * colours and lists are looked up as text is read or inserted, so their tables have to come first.
 * Notes are remembered as byte ranges and run through the same parser after the main text.
 */
#include "readers/rtfreader.h"

#include "core/catalogue/fileread.h"
#include "core/text/codec.h"
#include "readers/codepages.h"
#include "readers/multibytedecoder.h"

#include <QTextLength>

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
#include <span>
#include <string_view>
#include <vector>

namespace lorvo {

namespace {

// Longer control words are read to their end and ignored as unknown.
constexpr int kMaxWordLength = 32;
// At this bound new font numbers are dropped, while a number already in the table can still be
// redefined.
constexpr int kMaxFonts = 1024;
// Entries past the bound are not stored, so an index to one of them gives no colour, like the
// automatic colour.
constexpr int kMaxColors = 1024;
// In UTF-16 units. The rest of a longer name is dropped, but its closing semicolon is still seen.
constexpr int kMaxFontName = 256;
constexpr int kMaxSkipCount = 64;
// 22 inches: no sensible indent or spacing is larger.
constexpr int kMaxTwips = 31680;
// Half-points, so 24 is 12 point. It is also the size for \fs with no value, zero or a negative
// one.
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxHalfPoints = 3276;
// List tables and notes of hostile files take bounded memory.
constexpr int kMaxLists = 1024;
// Overrides past this bound are not stored, and paragraphs that name them get no generated number.
constexpr int kMaxOverrides = 1024;
// A level text marks the place of a level's number with the characters 0 to 8, so this count also
// divides placeholders from literal text in listLabel().
constexpr int kListLevels = 9;
// In stored characters, including the leading length.
constexpr int kMaxLevelText = 64;
// Notes past this bound are skipped, not shown in the text.
constexpr int kMaxNotes = 16384;

// One value for each effect, not for each spelling: \cell and \nestcell share CellEnd, and all the
// underline styles share Underline. A new synonym therefore needs only a table entry, a new effect
// also a case in Reader::keyword().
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
    Up,
    Down,
    CellEnd,
    RowEnd,
    NestRow,
    NestTableProps,
    Footnote,
    FootnoteMark,
    ListTable,
    List,
    ListId,
    ListLevel,
    LevelText,
    LevelStart,
    LevelFormat,
    LevelLegal,
    LevelNoRestart,
    LevelFollow,
    OverrideTable,
    ListOverride,
    OverrideLevel,
    ListOverrideNumber,
    ListLevelNumber,
    ListText,
};

// The name is a view of a string literal, which lives as long as the program. The character is
// read only where kw is Char.
struct Keyword {
    std::string_view name;
    Kw kw;
    char16_t ch = 0;
};

// The table is built on the first call and then shared. Entries can be added in any order, as the
// sort below puts them in place.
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
            {"cell", Kw::CellEnd},
            {"cf", Kw::Foreground},
            {"chcbpat", Kw::Background},
            {"colortbl", Kw::ColorTable},
            {"cpg", Kw::CodePage},
            {"chftn", Kw::FootnoteMark},
            {"deff", Kw::Deff},
            {"dn", Kw::Down},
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
            {"footnote", Kw::Footnote},
            {"froman", Kw::FamilyRoman},
            {"fs", Kw::FontSize},
            {"fscript", Kw::FamilyScript},
            {"fswiss", Kw::FamilySwiss},
            {"ftech", Kw::FamilyTech},
            {"green", Kw::Green},
            {"highlight", Kw::Background},
            {"i", Kw::Italic},
            {"ilvl", Kw::ListLevelNumber},
            {"ldblquote", Kw::Char, 0x201C},
            {"levelfollow", Kw::LevelFollow},
            {"levellegal", Kw::LevelLegal},
            {"levelnfc", Kw::LevelFormat},
            {"levelnfcn", Kw::LevelFormat},
            {"levelnorestart", Kw::LevelNoRestart},
            {"levelstartat", Kw::LevelStart},
            {"leveltext", Kw::LevelText},
            {"lfolevel", Kw::OverrideLevel},
            {"li", Kw::LeftIndent},
            {"lin", Kw::LeftIndent},
            {"line", Kw::Line},
            {"list", Kw::List},
            {"listid", Kw::ListId},
            {"listlevel", Kw::ListLevel},
            {"listoverride", Kw::ListOverride},
            {"listoverridetable", Kw::OverrideTable},
            {"listtable", Kw::ListTable},
            {"listtext", Kw::ListText},
            {"lquote", Kw::Char, 0x2018},
            {"ls", Kw::ListOverrideNumber},
            {"ltrmark", Kw::Char, 0x200E},
            {"mac", Kw::Mac},
            {"nestcell", Kw::CellEnd},
            {"nestrow", Kw::NestRow},
            {"nesttableprops", Kw::NestTableProps},
            {"nosupersub", Kw::NoSuperSub},
            {"page", Kw::Par},
            {"par", Kw::Par},
            {"pard", Kw::Pard},
            {"pc", Kw::Pc},
            {"pca", Kw::Pca},
            {"pntext", Kw::ListText},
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
            {"row", Kw::RowEnd},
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
            {"up", Kw::Up},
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
                                   "levelnumbers",
                                   "lchars",
                                   "listname",
                                   "listpicture",
                                   "mmathPr",
                                   "nonshppict",
                                   "objdata",
                                   "nonesttables",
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
        // findKeyword() searches by halves and needs ascending names. The list above is not in
        // strict order ("cpg" stands before "chftn"), and the skipped destinations are appended
        // after it.
        std::sort(k.begin(), k.end(), [](const Keyword& a, const Keyword& b) { return a.name < b.name; });
        return k;
    }();
    return table;
}

// The search gives the first name not less than the one asked for, so equality has to be tested
// too: "bi" lands on "bin" and must count as unknown. Case matters. The pointer stays valid, since
// the table does not change once built.
const Keyword* findKeyword(std::string_view name)
{
    const auto& k = keywords();
    const auto it =
        std::lower_bound(k.begin(), k.end(), name, [](const Keyword& a, std::string_view n) { return a.name < n; });
    return it != k.end() && it->name == name ? &*it : nullptr;
}

// Compared by hand so that the answer does not depend on the locale and bytes above 0x7F, negative
// where char is signed, are simply not letters.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns -1 for anything but a hexadecimal digit. Callers test for that before they consume the
// character.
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
    // Braces and the backslash steer the parser, and bytes from 0x7F up may need a code page, so
    // both must stay out of the fast path in parse().
    return c >= 0x20 && c < 0x7F && c != '{' && c != '}' && c != '\\';
}

// White space before the opening brace is accepted. Empty or all-blank input leaves an empty view,
// which does not match and is then loaded as plain text.
bool looksLikeRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

// A lone half of a surrogate pair becomes the replacement character.
void replaceLoneSurrogates(QString& text)
{
    // A proper pair is stepped over as a whole, so its second half is not taken for a lone one:
    // D83D DE00 stays, while DE00 D83D becomes two replacement characters. The length of the text
    // does not change.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
}

// Symbol fonts draw glyphs, not the letters of a code page. The glyphs that
// lists use for bullets, and a few signs, as their Unicode characters.
enum class SymbolFont : quint8 { None, Symbol, Wingdings };

struct Glyph {
    uchar byte;
    char16_t ch;
};

// Searched from the start for each byte, so the order is free but a byte may be listed once only
// to have an effect. Bytes not listed here fall back to the font's code page in textByte().
constexpr Glyph kSymbolGlyphs[] = {
    {0xA3, 0x2264}, {0xA5, 0x221E}, {0xA7, 0x2663}, {0xA8, 0x2666}, {0xA9, 0x2665}, {0xAA, 0x2660},
    {0xAB, 0x2194}, {0xAC, 0x2190}, {0xAD, 0x2191}, {0xAE, 0x2192}, {0xAF, 0x2193}, {0xB0, 0x00B0},
    {0xB1, 0x00B1}, {0xB3, 0x2265}, {0xB4, 0x00D7}, {0xB5, 0x221D}, {0xB6, 0x2202}, {0xB7, 0x2022},
    {0xB8, 0x00F7}, {0xB9, 0x2260}, {0xBA, 0x2261}, {0xBB, 0x2248}, {0xBC, 0x2026}, {0xD6, 0x221A},
    {0xD7, 0x22C5}, {0xDE, 0x21D2}, {0xE0, 0x25CA}, {0xE5, 0x2211}, {0xF2, 0x222B},
};

constexpr Glyph kWingdingsGlyphs[] = {
    {0x6C, 0x25CF}, {0x6E, 0x25A0}, {0x6F, 0x25A1}, {0x71, 0x2751}, {0x75, 0x25C6},
    {0x76, 0x2756}, {0x77, 0x29EB}, {0xA1, 0x25CB}, {0xA7, 0x25AA}, {0xA8, 0x25FB},
    {0xD8, 0x27A2}, {0xE8, 0x2794}, {0xFB, 0x2717}, {0xFC, 0x2714}, {0xFE, 0x2611},
};

// The character of a symbol font's glyph; 0 for one without a mapping.
char16_t symbolGlyph(SymbolFont font, uchar b)
{
    // A font that is no symbol font gets an empty span, so the loop does not run and the result is
    // 0.
    const std::span<const Glyph> glyphs = font == SymbolFont::Wingdings ? std::span<const Glyph>(kWingdingsGlyphs)
                                          : font == SymbolFont::Symbol  ? std::span<const Glyph>(kSymbolGlyphs)
                                                                        : std::span<const Glyph>();
    for (const Glyph& g : glyphs) {
        if (g.byte == b)
            return g.ch;
    }
    return 0;
}

// A list number as a word processor prints it in the level's number format.
QString listNumber(qint64 n, int format)
{
    // Numbers that a format cannot express leave the switch and are printed as plain decimals.
    switch (format) {
    case 1: // upper-case Roman
    case 2: // lower-case Roman
        // The range keeps the loop below short and certain to return a numeral. Zero, negative
        // numbers and 4000 or more become decimals.
        if (n >= 1 && n < 4000) {
            static constexpr std::pair<int, const char*> kRoman[] = {
                {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
            QString r;
            for (const auto& [value, digits] : kRoman) {
                // The values fall and include the subtractive pairs, so taking the largest that
                // fits gives the usual form: 1994 takes 1000, 900, 90 and 4 and reads "mcmxciv".
                for (; n >= value; n -= value)
                    r += QLatin1String(digits);
            }
            return format == 1 ? r.toUpper() : r;
        }
        break;
    case 3: // upper-case letter: A..Z, AA..ZZ, AAA..
    case 4:
        // The letter repeats instead of counting on in base 26: 26 is "z", 27 is "aa" and 28 is
        // "bb". At 260 the label has ten letters, and from 261 on it is a decimal, which bounds
        // its length.
        if (n >= 1 && n <= 26 * 10) {
            const char16_t letter = char16_t((format == 3 ? u'A' : u'a') + (n - 1) % 26);
            return QString(qsizetype((n - 1) / 26 + 1), QChar(letter));
        }
        break;
    case 5: { // ordinal: 1st, 2nd
        // The last two digits come first because 11, 12 and 13 take "th" where 1, 2 and 3 do not:
        // 111 gives "111th", 121 gives "121st".
        const qint64 tens = n % 100;
        const qint64 units = n % 10;
        const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                             : units == 1               ? "st"
                             : units == 2               ? "nd"
                             : units == 3               ? "rd"
                                                        : "th";
        return QString::number(n) + QLatin1String(suffix);
    }
    case 22: // two digits at least
        // 7 becomes "07", while 10 and negative numbers stay as they are.
        return n >= 0 && n < 10 ? QLatin1Char('0') + QString::number(n) : QString::number(n);
    case 23:  // bullet: the level text has no number
    case 255: // none
        return {};
    default:
        break;
    }
    return QString::number(n);
}

// Formats built for the last few property sets. Runs and paragraphs switch
// between a handful of them, and finding one costs less than building it.
template <typename Props, typename Format> class RecentFormats {
public:
    // With room for all entries reserved, push_back() does not move them, so a reference handed
    // out earlier holds until its slot is reused or the cache is cleared.
    RecentFormats() { m_entries.reserve(kKept); }
    const Format* find(const Props& p) const
    {
        // Returns nullptr for a property set not kept. A linear search is enough for at most
        // sixteen entries.
        for (const Entry& e : m_entries) {
            if (e.props == p)
                return &e.format;
        }
        return nullptr;
    }
    const Format& add(const Props& p, const Format& f)
    {
        // Called only after find() has failed, as it does not look for duplicates.
        if (m_entries.size() < kKept) {
            m_entries.push_back({p, f});
            return m_entries.back().format;
        }
        // Once full, the slots are overwritten in turn, oldest entry first however often it was
        // used: the seventeenth set replaces slot 0, the eighteenth slot 1.
        Entry& slot = m_entries[m_next];
        m_next = (m_next + 1) % kKept;
        slot = {p, f};
        return slot.format;
    }
    void clear()
    {
        // Clearing a vector keeps its capacity, so the reservation made in the constructor still
        // holds.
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

// Reads one input once. The bytes are borrowed and must outlive run(), since the notes keep
// pointers into them. The stack is never empty, so top() can be used at any time.
class Reader {
public:
    Reader(QByteArrayView in, QTextDocument& doc) : m_p(in.data()), m_end(in.data() + in.size()), m_cursor(&doc)
    {
        m_stack.reserve(64);
        // A base entry below all groups. The document's own group is therefore at stack size 2,
        // and a group inside it at 3 or more, which endGroup() and beginNote() rely on.
        m_stack.emplace_back();
    }

    void run();

private:
    void parse();
    // The initial values are what \plain restores. The comparison decides when buffered text must
    // be inserted and which cached format fits, so a new field that affects the format belongs in
    // here.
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
    // The initial values are what \pard restores. Indents and spacing are in twips and may be
    // negative here; blockFormat() deals with the sign.
    struct ParaProps {
        quint8 align = 0; // 0 left, 1 centre, 2 right, 3 justify
        int left = 0;     // twips
        int right = 0;
        int first = 0;
        int before = 0;
        int after = 0;
        int ls = 0; // list override number; 0: not a list item
        quint8 ilvl = 0;
        bool operator==(const ParaProps&) const = default;
    };
    // Where characters go. Text is shown, FontTable collects names, ColorTable reacts to
    // semicolons, LevelText stores undecoded characters, and the other three drop characters while
    // their control words still run.
    enum class Dest : quint8 { Text, Skip, FontTable, ColorTable, ListTable, LevelText, OverrideTable };
    // The state that a brace saves and restores. An opening brace copies the whole entry, so a
    // group inherits everything and its changes vanish when it closes.
    struct Group {
        CharProps chars;
        ParaProps para;
        Dest dest = Dest::Text;
        quint8 uc = 1;
    };
    // The style hint reaches a format only together with a name that is not empty.
    struct FontEntry {
        QString name;
        QFont::StyleHint hint = QFont::AnyStyle;
        int codePage = 0; // 0: the document's
        SymbolFont symbol = SymbolFont::None;
    };
    struct ListLevel {
        qint64 start = 1;
        int format = 0; // \levelnfc
        bool legal = false;
        bool noRestart = false;
        quint8 follow = 0; // 0 tab, 1 space, 2 nothing
        // While the level is being read this holds the undecoded form; endListLevel() replaces it
        // with the decoded one.
        QString text;      // characters 0..8 stand for the numbers of those levels
    };
    struct ListDef {
        int id = 0;
        // Levels from this index on keep their initial values, and listLabel() gives no number to
        // a paragraph at such a level.
        int levelCount = 0;
        std::array<ListLevel, kListLevels> levels;
    };
    // A list as paragraphs name it (\ls), with its own start values and counters.
    struct ListOverride {
        int ls = 0;
        int listId = 0;
        // How many \lfolevel groups have been seen. They carry no index, so their order gives the
        // level.
        int levelsGiven = 0;
        // Empty where the list's own start value applies.
        std::array<std::optional<qint64>, kListLevels> startAt;
        // Meaningful only where the matching running flag is set; otherwise the level's start
        // value counts.
        std::array<qint64, kListLevels> value{};
        std::array<bool, kListLevels> running{};
    };
    // A note's text, read again after the document's own text.
    struct Note {
        // Begins right after the \footnote word and ends before the closing brace of its group, or
        // at the end of the input where that brace never comes.
        const char* begin;
        const char* end;
        int number; // its mark's; 0 where the note writes its own mark
        bool hasMark = false;
    };
    // How 8-bit characters read: a single-byte code page's upper half, or a
    // double-byte code page's decoder.
    struct Coding {
        // At most one of table and decoder is set, and a code page of 0 means that neither is.
        // Both pointers are borrowed, from the Windows-1252 table or from m_pages.
        const char16_t* table = nullptr;
        MultiByteDecoder* decoder = nullptr;
        int codePage = 0;
        SymbolFont symbol = SymbolFont::None;
    };
    // The decoder and the table live on the heap, so pointers to them in a Coding survive when the
    // vector of pages grows.
    struct OpenPage {
        int number;
        std::unique_ptr<MultiByteDecoder> decoder;           // double-byte pages
        std::unique_ptr<std::array<char16_t, 128>> highHalf; // single-byte pages
    };

    Group& top() { return m_stack.back(); }
    // Groups beyond the depth bound have no entry of their own. Within a skipped one the
    // destination is Skip, whatever the last stored entry says.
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

    void cellEnd();
    void footnoteMark();
    void beginNote();
    void appendNotes();
    void numberParagraph();
    QString listLabel(const ParaProps& para);
    void endListLevel();
    QString decodeLevelText(const QString& raw, int fontNumber);
    // Zero while groups overflow. The depths remembered for lists, notes and stored numbers are
    // taken only when nothing overflows, so 0 can stand for "not open".
    int depth() const { return m_overflow > 0 ? 0 : int(m_stack.size()); }
    void paragraphEnd();
    void insertBreak();
    void applyBlockProps(const ParaProps& para);
    void flushText();
    void endText();
    void finish();

    Coding codingOf(int codePage);
    const Coding& byteCoding();
    void commitFont();
    void commitColor();
    const FontEntry* font(int number) const;
    const QTextCharFormat& charFormat(const CharProps& p);
    const QTextBlockFormat& blockFormat(const ParaProps& p);

    // The next byte to read. Setting it to m_end stops parse(), and appendNotes() points both at
    // one note after another.
    const char* m_p;
    const char* m_end;
    QTextCursor m_cursor;

    std::vector<Group> m_stack;
    int m_overflow = 0;       // groups opened beyond the depth bound
    int m_overflowSkipAt = 0; // overflow level at which a skipped destination began; 0: none
    int m_skipChars = 0;      // fallback characters after \u still to skip

    int m_docCodePage = 1252;
    // Code pages opened so far; neither decoder nor table where the platform has none.
    std::vector<OpenPage> m_pages;
    int m_lead = -1; // the first byte of a two-byte character, waiting for the second
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    // An entry without a colour stands for the automatic one, and keeps its place so that later
    // indexes stay right.
    std::vector<std::optional<QColor>> m_colors;

    int m_fontNumber = -1;
    FontEntry m_font;
    bool m_fontPending = false;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    QString m_text; // text and paragraph separators not yet inserted, all in m_textProps
    CharProps m_textProps;
    // Spares ordinary text the scan for broken pairs. It covers what is in m_text and is cleared
    // when that is inserted.
    bool m_sawSurrogate = false;
    bool m_breakPending = false; // a paragraph ended; the next block is made when content follows
    ParaProps m_blockProps;      // what the current block's format shows
    ParaProps m_lastPara;        // in force at the last content, or where the document's group closed

    // INT_MIN marks m_coding as out of date. It cannot be a font number: -1 is the default font,
    // and the lowest parameter that controlWord() gives is -INT_MAX.
    int m_tableFont = INT_MIN;
    Coding m_coding;          // of the font m_tableFont
    Coding m_fontTableCoding; // of the font being defined
    // These formats depend on the font and colour tables and are cleared when an entry is added.
    // Block formats depend on their properties alone and can stay.
    RecentFormats<CharProps, QTextCharFormat> m_charFormats;
    RecentFormats<ParaProps, QTextBlockFormat> m_blockFormats;

    // Lists: the tables, and the group of the table entry being read (its
    // depth in the stack; 0 where none is open).
    std::vector<ListDef> m_lists;
    std::vector<ListOverride> m_overrides;
    QHash<int, int> m_listById;     // \listid: index in m_lists
    QHash<int, int> m_overrideByLs; // \ls: index in m_overrides
    int m_listDepth = 0;
    int m_levelDepth = 0;
    int m_levelTextDepth = 0;
    int m_overrideDepth = 0;
    int m_lfoDepth = 0;
    int m_lfoLevel = 0;
    // The level being read. It is copied into its list only when its group closes.
    ListLevel m_level;
    QString m_levelText;
    int m_listTextDepth = 0;     // a stored list number being read
    bool m_listTextSeen = false; // this paragraph has its number stored
    bool m_paraNumbered = false; // this paragraph's number is given

    int m_nestPropsDepth = 0; // a nested table row's properties, where its row ends

    std::vector<Note> m_notes;
    int m_noteDepth = 0;
    // Together with the next field this tells beginNote() whether a mark has been written since
    // the last note.
    int m_marks = 0;       // automatic note marks in the text so far
    int m_marksTaken = 0;  // of which a note has taken the last
    // Stays -1 through the main text. While notes are read it is 0 or more, which also keeps notes
    // inside them from being stored.
    int m_noteNumber = -1; // reading the notes at the end: the note's number
};

// The edit block joins all insertions into one change, so that the document does not update itself
// after each. finish() closes it and has to run after parse().
void Reader::run()
{
    m_cursor.beginEditBlock();
    parse();
    finish();
}

// Each byte is consumed before it is dispatched. Bare line ends are only layout of the source:
// they are dropped without ending a paragraph, a pending two-byte character or a count of
// characters to skip.
void Reader::parse()
{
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
                // The first byte is already consumed, so the run starts one back. Taking it whole
                // checks the properties once instead of for each character: "abc def{" is one
                // append of seven characters.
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
}

// The change lasts until the group closes, when the entry below it in the stack is in force again.
// Beyond the depth bound every destination turns into Skip, until endGroup() closes the level
// noted here.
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
    // The base entry makes the stack one larger than the number of open groups. Deeper groups are
    // only counted, so that their closing braces still match while the memory stays bounded.
    if (int(m_stack.size()) > kRtfMaxDepth)
        ++m_overflow;
    else
        m_stack.push_back(m_stack.back());
}

// Everything that ended with this group is completed before the pop, because endListLevel() still
// needs the group's font.
void Reader::endGroup()
{
    dropLead();
    m_skipChars = 0;
    if (m_overflow > 0) {
        // The skip ends only at the level where it began; groups nested in it close without effect
        // on it.
        if (m_overflowSkipAt == m_overflow)
            m_overflowSkipAt = 0;
        --m_overflow;
        return;
    }
    // This also holds for a stray closing brace before any group has opened.
    if (m_stack.size() <= 2) {
        // The document's group ends its last paragraph and the document;
        // what a damaged file has after it is not part of it.
        if (m_stack.size() == 2)
            m_lastPara = top().para;
        m_p = m_end;
        return;
    }
    // The same number that depth() gave when the group's control word was read, so equality finds
    // the entries that end here.
    const int closingDepth = int(m_stack.size());
    // Text, level and list are completed from the inside out. If damaged input puts their words
    // into one group, a single brace closes all three, and each still finds the one inside it
    // finished.
    if (closingDepth == m_levelTextDepth) {
        m_level.text = m_levelText;
        m_levelTextDepth = 0;
    }
    if (closingDepth == m_levelDepth)
        endListLevel();
    // The list is entered by its id only now, since \listid may follow the levels. A later list
    // with the same id replaces the earlier one.
    if (closingDepth == m_listDepth) {
        m_listById.insert(m_lists.back().id, int(m_lists.size()) - 1);
        m_listDepth = 0;
    }
    if (closingDepth == m_lfoDepth)
        m_lfoDepth = 0;
    // Here, unlike with lists, the first override of a number wins.
    if (closingDepth == m_overrideDepth) {
        if (!m_overrideByLs.contains(m_overrides.back().ls))
            m_overrideByLs.insert(m_overrides.back().ls, int(m_overrides.size()) - 1);
        m_overrideDepth = 0;
    }
    if (closingDepth == m_listTextDepth)
        m_listTextDepth = 0;
    if (closingDepth == m_nestPropsDepth)
        m_nestPropsDepth = 0;
    // The closing brace has been consumed already, so the note ends one byte back and its range
    // leaves the brace out.
    if (closingDepth == m_noteDepth) {
        m_notes.back().end = m_p - 1;
        m_noteDepth = 0;
    }
    // A font name is normally ended by a semicolon. Where that is left out, the end of the group
    // completes the entry.
    const Dest closing = m_stack.back().dest;
    m_stack.pop_back();
    if (closing == Dest::FontTable && m_fontPending)
        commitFont();
}

// A level's font is known when its group ends: its text reads in that font.
void Reader::endListLevel()
{
    m_levelDepth = 0;
    ListDef& list = m_lists.back();
    // Further levels are dropped, which keeps the index below within the array.
    if (list.levelCount >= kListLevels)
        return;
    m_level.text = decodeLevelText(m_level.text, top().chars.font);
    list.levels[size_t(list.levelCount++)] = m_level;
}

// The stored level text: its length first, then characters and the level
// numbers' places; 8-bit characters as 0xF000 + byte until the font is known.
QString Reader::decodeLevelText(const QString& raw, int fontNumber)
{
    // The length drops what follows the label. Stored as 2, 0, "." and ";", the text has length 2,
    // so the body is the place of level 0 and a full stop, and the semicolon falls away.
    if (raw.isEmpty())
        return {};
    const int length = raw[0].unicode() & 0xFF;
    const QString body = raw.mid(1, length);
    const FontEntry* f = font(fontNumber);
    // A font that is missing or names no readable code page uses the document's, as in
    // byteCoding().
    Coding coding = codingOf(f ? f->codePage : 0);
    if (coding.codePage == 0)
        coding = codingOf(m_docCodePage);
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char16_t c = body[i].unicode();
        const bool isByte = c >= 0xF000 && c <= 0xF0FF;
        const uchar b = uchar(c & 0xFF);
        if (isByte && f && f->symbol != SymbolFont::None) {
            const char16_t glyph = symbolGlyph(f->symbol, b);
            // A glyph without a mapping keeps its private-use character, so that the symbol font
            // can still draw it.
            out += QChar(glyph ? glyph : c);
        } else if (isByte && b >= 0x80 && coding.table) {
            out += QChar(coding.table[b - 0x80]);
        } else if (isByte && b >= 0x80 && coding.decoder) {
            char pair[2] = {char(b), 0};
            qsizetype n = 1;
            // The second byte is taken from the next character and stepped over. At the end of the
            // text a first byte is decoded alone, and becomes the replacement character if that
            // gives nothing.
            if (isLeadByte(coding.codePage, b) && i + 1 < body.size()) {
                pair[1] = char(body[++i].unicode() & 0xFF);
                n = 2;
            }
            const QString decoded = coding.decoder->decode(QByteArrayView(pair, n));
            out += decoded.isEmpty() ? QString(QChar::ReplacementCharacter) : decoded;
        } else if (isByte) {
            out += QChar(char16_t(b));
        } else {
            out += QChar(c);
        }
    }
    return out;
}

// Reads a word of letters, an optional signed number and one delimiting space, then applies it. A
// backslash as the last byte of the input is dropped.
void Reader::controlWord()
{
    if (m_p >= m_end)
        return;
    if (!isLetter(*m_p)) {
        controlSymbol();
        return;
    }
    // Done only after symbols have branched off, because \'hh may still supply the second byte of
    // a character. A word cannot.
    dropLead();
    const char* start = m_p;
    while (m_p < m_end && isLetter(*m_p))
        ++m_p;
    const qsizetype length = m_p - start;

    bool negative = false;
    // A minus sign belongs to the word only if a digit follows; otherwise it is left as text.
    if (m_p + 1 < m_end && *m_p == '-' && isDigit(m_p[1])) {
        negative = true;
        ++m_p;
    }
    bool hasParam = false;
    qint64 value = 0;
    while (m_p < m_end && isDigit(*m_p)) {
        hasParam = true;
        // Adding stops once the value exceeds INT_MAX, so it cannot overflow 64 bits, but the
        // remaining digits are still consumed and do not turn into text.
        if (value <= qint64(INT_MAX))
            value = value * 10 + (*m_p - '0');
        ++m_p;
    }
    // Exactly one space ends the word. A second one is text.
    if (m_p < m_end && *m_p == ' ')
        ++m_p;
    // Limited before the sign is applied, so the negation stays in range.
    value = std::min<qint64>(value, qint64(INT_MAX));
    const int param = int(negative ? -value : value);

    const Keyword* k = length <= kMaxWordLength ? findKeyword(std::string_view(start, size_t(length))) : nullptr;
    // Handled ahead of the skip count, since the raw bytes may hold braces or backslashes and must
    // be jumped even among fallback characters. The jump stops at the end of the input, and word
    // and data count as one skipped character.
    if (k && k->kw == Kw::Bin) {
        // Binary data is never text, whatever the group.
        if (hasParam && param > 0)
            m_p += std::min<qint64>(param, m_end - m_p);
        if (m_skipChars > 0)
            --m_skipChars;
        return;
    }
    // A control word among the fallback characters counts as one of them and has no effect,
    // whether it is known or not.
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    if (k)
        keyword(*k, hasParam, param);
}

// Reads the single character after a backslash; controlWord() has made sure that there is one.
void Reader::controlSymbol()
{
    const char c = *m_p++;
    if (c == '\'') {
        // Takes one or two digits: \'e9 is 0xE9, while \'9z is the byte 9 with "z" left as text.
        // Without a digit nothing is written. A waiting lead byte is kept, because this byte may
        // complete it.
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
    // The word that follows may still replace Skip with its own destination, as \listtable and
    // \listoverridetable do in keyword().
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
    // These three become the no-break space, the non-breaking hyphen and the soft hyphen.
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
    // An escaped line end acts like \par. With a CR LF pair only the CR is escaped, and parse()
    // drops the LF, so one paragraph ends and not two.
    case '\r':
    case '\n':
        if (dest() == Dest::Text)
            paragraphEnd();
        break;
    default:
        break;
    }
}

// Applies one known word. Character and paragraph properties go to the top of the stack in any
// destination, since the closing brace takes them back; words that touch tables or text check the
// destination first.
void Reader::keyword(const Keyword& k, bool hasParam, int param)
{
    // For switches such as \b: \b and \b1 turn it on, \b0 turns it off.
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
            // The coding in use may have fallen back to the old document code page, so it has to
            // be looked up again.
            m_tableFont = INT_MIN;
        }
        break;
    }
    case Kw::Deff:
        m_defaultFont = param;
        m_tableFont = INT_MIN;
        break;
    case Kw::Uc:
        // The setting belongs to the group and is inherited by the groups inside it.
        top().uc = quint8(std::clamp(param, 0, kMaxSkipCount));
        break;
    case Kw::U: {
        // Values above 32767 are written as negative 16-bit numbers: -3913 stands for 61623, or
        // U+F0B7. Anything below -32768 stays negative and is dropped by emitCodePoint().
        qint64 cp = param < 0 && param >= -32768 ? param + 65536 : param;
        // A symbol font's glyph written as its private-use character.
        if (cp >= 0xF020 && cp <= 0xF0FF && dest() == Dest::Text) {
            if (const char16_t glyph = symbolGlyph(byteCoding().symbol, uchar(cp & 0xFF)))
                cp = glyph;
        }
        emitCodePoint(cp);
        m_skipChars = top().uc;
        break;
    }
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
            // A new \f in the font table starts a new entry, so one still open without its
            // semicolon is stored first.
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
        // \fs25 is 12.5 point, and \fs1 is raised to 2 half-points.
        chars.halfPoints = param <= 0 ? kDefaultHalfPoints : std::clamp(param, 2, kMaxHalfPoints);
        break;
    case Kw::Foreground:
        // A negative index counts as 0, the automatic colour.
        chars.foreground = std::max(param, 0);
        break;
    case Kw::Background:
        chars.background = std::max(param, 0);
        break;
    case Kw::Super:
        chars.vertical = on ? 1 : 0;
        break;
    case Kw::Sub:
        chars.vertical = on ? 2 : 0;
        break;
    case Kw::Up:
        chars.vertical = hasParam && param == 0 ? 0 : 1;
        break;
    case Kw::Down:
        chars.vertical = hasParam && param == 0 ? 0 : 2;
        break;
    case Kw::NoSuperSub:
        chars.vertical = 0;
        break;
    case Kw::Pard:
        // This also takes the paragraph out of its list, as the list number and level are among
        // the properties.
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
        if (dest() == Dest::FontTable) {
            // Character set 2 marks a symbol font whose name is not known yet. commitFont() can
            // still change it to Wingdings by the name.
            m_font.codePage = codePageOfCharset(param);
            if (param == 2 && m_font.symbol == SymbolFont::None)
                m_font.symbol = SymbolFont::Symbol;
        }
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
            // Records that the entry names a component at all, which tells black from the
            // automatic colour when the semicolon comes.
            m_colorSet = true;
        }
        break;
    case Kw::CellEnd:
        cellEnd();
        break;
    case Kw::RowEnd:
        if (dest() == Dest::Text)
            paragraphEnd();
        break;
    case Kw::NestRow:
        // Written in the text, or in the nested row's properties after its last cell.
        if (dest() == Dest::Text || (m_nestPropsDepth > 0 && m_overflow == 0))
            paragraphEnd();
        break;
    case Kw::NestTableProps:
        setDest(Dest::Skip);
        // Remembered because \nestrow stands inside this skipped group and must still end the
        // paragraph there.
        if (m_overflow == 0)
            m_nestPropsDepth = depth();
        break;
    case Kw::Footnote:
        beginNote();
        break;
    case Kw::FootnoteMark:
        footnoteMark();
        break;
    case Kw::ListTable:
        setDest(Dest::ListTable);
        break;
    case Kw::OverrideTable:
        setDest(Dest::OverrideTable);
        break;
    case Kw::List:
        // The depth tells endGroup() when the list is complete. Without it, as in an overflowing
        // group, the list could not be closed.
        if (dest() == Dest::ListTable && m_overflow == 0 && m_lists.size() < size_t(kMaxLists)) {
            m_lists.emplace_back();
            m_listDepth = depth();
            m_levelDepth = 0;
        }
        break;
    case Kw::ListId:
        if (dest() == Dest::ListTable && m_listDepth > 0)
            m_lists.back().id = param;
        else if (dest() == Dest::OverrideTable && m_overrideDepth > 0)
            m_overrides.back().listId = param;
        break;
    case Kw::ListLevel:
        // Only one level is open at a time; a \listlevel inside another is ignored.
        if (dest() == Dest::ListTable && m_listDepth > 0 && m_levelDepth == 0 && m_overflow == 0) {
            m_level = ListLevel{};
            m_levelDepth = depth();
        }
        break;
    case Kw::LevelText:
        if (dest() == Dest::ListTable && m_levelDepth > 0 && m_overflow == 0) {
            setDest(Dest::LevelText);
            m_levelText.clear();
            m_levelTextDepth = depth();
        }
        break;
    case Kw::LevelStart:
        // Within \lfolevel the start value belongs to the override and leaves the list itself
        // unchanged, so that other overrides of that list keep its start.
        if (m_lfoDepth > 0 && dest() == Dest::OverrideTable)
            m_overrides.back().startAt[size_t(m_lfoLevel)] = param;
        else if (m_levelDepth > 0)
            m_level.start = param;
        break;
    case Kw::LevelFormat:
        if (m_levelDepth > 0)
            m_level.format = std::clamp(param, 0, 255);
        break;
    case Kw::LevelLegal:
        if (m_levelDepth > 0)
            m_level.legal = on;
        break;
    case Kw::LevelNoRestart:
        if (m_levelDepth > 0)
            m_level.noRestart = on;
        break;
    case Kw::LevelFollow:
        if (m_levelDepth > 0)
            m_level.follow = quint8(std::clamp(param, 0, 2));
        break;
    case Kw::ListOverride:
        if (dest() == Dest::OverrideTable && m_overflow == 0 && m_overrides.size() < size_t(kMaxOverrides)) {
            m_overrides.emplace_back();
            m_overrideDepth = depth();
            m_lfoDepth = 0;
        }
        break;
    case Kw::OverrideLevel:
        if (dest() == Dest::OverrideTable && m_overrideDepth > 0 && m_lfoDepth == 0 && m_overflow == 0 &&
            m_overrides.back().levelsGiven < kListLevels) {
            // The first \lfolevel is level 0, the next level 1, up to level 8.
            m_lfoLevel = m_overrides.back().levelsGiven++;
            m_lfoDepth = depth();
        }
        break;
    case Kw::ListOverrideNumber:
        // In the override table the word names the entry being read; elsewhere it puts the
        // paragraph into that list, with 0 or less meaning none.
        if (dest() == Dest::OverrideTable) {
            if (m_overrideDepth > 0)
                m_overrides.back().ls = param;
        } else {
            para.ls = std::max(param, 0);
        }
        break;
    case Kw::ListLevelNumber:
        // Limited to 0 to 8, so it always is a valid index into the arrays of levels.
        para.ilvl = quint8(std::clamp(param, 0, kListLevels - 1));
        break;
    case Kw::ListText:
        if (dest() == Dest::Text && m_overflow == 0) {
            // The stored number itself is read as ordinary text. These two fields keep beginText()
            // from generating a number before it and numberParagraph() from adding a second one
            // after it.
            m_listTextSeen = true;
            m_listTextDepth = depth();
        }
        break;
    }
}

// A cell's text ends with its cell, even where the cell ends in hidden text.
void Reader::cellEnd()
{
    if (dest() != Dest::Text)
        return;
    CharProps& chars = top().chars;
    const bool hidden = chars.hidden;
    // beginText() refuses hidden text, so the flag is cleared just for the tab. A row with the
    // cells "a" and "b" reads as "a", tab, "b", tab, and \row then ends the paragraph.
    chars.hidden = false;
    emitChar(u'\t');
    chars.hidden = hidden;
}

// A note's automatic mark: the next number in the text, superscript; in a
// note read at the end, the note's own number.
void Reader::footnoteMark()
{
    // A number of 0 means that the note writes its own mark, so nothing is added for it.
    if (m_noteNumber >= 0) {
        if (m_noteNumber == 0)
            return;
        CharProps& chars = top().chars;
        const quint8 vertical = chars.vertical;
        chars.vertical = 1;
        appendText(QString::number(m_noteNumber));
        chars.vertical = vertical;
        return;
    }
    // On the first pass the note is skipped but its words still run. This records that the note
    // places its mark itself, so that appendNotes() does not add another.
    if (m_noteDepth > 0) {
        m_notes.back().hasMark = true;
        return;
    }
    if (dest() != Dest::Text)
        return;
    ++m_marks;
    // The mark is superscript without a group of its own, so the old position is put back right
    // after it.
    CharProps& chars = top().chars;
    const quint8 vertical = chars.vertical;
    chars.vertical = 1;
    appendText(QString::number(m_marks));
    chars.vertical = vertical;
}

// A note in the text is kept for the end of the document. The group that
// holds it was opened in the text (its own \* makes it ignorable).
void Reader::beginNote()
{
    // The parent's destination is tested, since the group's own may already be Skip through its
    // \*. Size 3 is the base, the document's group and the note's.
    const bool inText = m_overflow == 0 && m_overflowSkipAt == 0 && m_stack.size() >= 3 &&
                        m_stack[m_stack.size() - 2].dest == Dest::Text;
    // Set before the test, so that a note which is not kept stays out of the text as well.
    setDest(Dest::Skip);
    if (!inText || m_noteNumber >= 0 || m_noteDepth > 0 || m_notes.size() >= size_t(kMaxNotes))
        return;
    // A mark written since the last note belongs to this one: \chftn followed by a note gives 1
    // for the first. A note without a new mark gets 0.
    const int number = m_marks > m_marksTaken ? m_marks : 0;
    m_marksTaken = m_marks;
    // The end is provisional and is set by endGroup() at the closing brace.
    m_notes.push_back({m_p, m_end, number});
    m_noteDepth = depth();
}

void Reader::textByte(uchar b)
{
    // Each byte counts as one fallback character, whether it is written plainly or as \'hh.
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    switch (dest()) {
    case Dest::Text:
    case Dest::FontTable: {
        // Has either a table or a decoder: the last fallback is the document's code page, which
        // starts as 1252 and changes only to one that codingOf() can read. The table is used below
        // without a test for that reason.
        const Coding& coding = byteCoding();
        // A byte without a mapped glyph goes on to the code page, so that it is not lost.
        if (coding.symbol != SymbolFont::None && b >= 0x80) {
            if (const char16_t glyph = symbolGlyph(coding.symbol, b)) {
                emitChar(glyph);
                break;
            }
        }
        if (coding.decoder)
            doubleByte(coding, b);
        else if (b >= 0x80)
            emitChar(coding.table[b - 0x80]);
        else if (b >= 0x20 || b == '\t')
            emitChar(char16_t(b));
        break;
    }
    // Only the semicolon matters here, as it ends an entry. The components come as control words.
    case Dest::ColorTable:
        if (b == ';')
            commitColor();
        break;
    case Dest::LevelText:
        // Decoded when the level's font is known.
        if (m_levelText.size() < kMaxLevelText)
            m_levelText.append(QChar(b >= 0x80 ? char16_t(0xF000 + b) : char16_t(b)));
        break;
    case Dest::Skip:
    case Dest::ListTable:
    case Dest::OverrideTable:
        break;
    }
}

// The bytes of a two-byte character are taken together, whether they come
// as two \'hh or as one \'hh and a plain character.
void Reader::doubleByte(const Coding& coding, uchar b)
{
    if (m_lead >= 0) {
        const char pair[2] = {char(m_lead), char(b)};
        // Cleared before anything is written, as the pair is finished whether it can be decoded or
        // not.
        m_lead = -1;
        const QString decoded = coding.decoder->decode(QByteArrayView(pair, 2));
        if (!decoded.isEmpty()) {
            emitDecoded(decoded);
            return;
        }
        // An unreadable pair becomes one replacement character. If the second byte is ASCII it is
        // then handled again by itself, so a lead byte before "A" gives the replacement character
        // and "A".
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
    // An upper byte that opens no pair is a character of one byte in this code page.
    const char single = char(b);
    const QString decoded = coding.decoder->decode(QByteArrayView(&single, 1));
    emitDecoded(decoded.isEmpty() ? QString(QChar::ReplacementCharacter) : decoded);
}

// A first byte whose second never came stands for a broken character.
void Reader::dropLead()
{
    // Called wherever no second byte can follow any more: at braces, control words, most symbols
    // and the end of the text.
    if (m_lead < 0)
        return;
    m_lead = -1;
    emitChar(QChar::ReplacementCharacter);
}

void Reader::emitDecoded(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != u'\t')
            continue; // a converter's substitute for a byte it cannot read
        emitChar(c.unicode());
        // Set after emitChar(), which may insert the buffer and clear the flag. Set before it, the
        // half just added could go unchecked.
        if (c.isSurrogate())
            m_sawSurrogate = true; // a pair stays a pair; a half is replaced when inserted
    }
}

void Reader::emitChar(char16_t c)
{
    switch (dest()) {
    case Dest::Text:
        appendText(QStringView(&c, 1));
        break;
    case Dest::FontTable:
        // The semicolon ends the entry even when the name has reached its limit.
        if (c == u';')
            commitFont();
        else if (m_font.name.size() < kMaxFontName)
            m_font.name.append(QChar(c));
        break;
    case Dest::LevelText:
        if (m_levelText.size() < kMaxLevelText)
            m_levelText.append(QChar(c));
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
    // U+0085 is let through, while the other control characters are dropped; the tab has been
    // handled above. This also catches negative values.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0 && cp != 0x85))
        return; // control characters
    // The mask matches the last two code points of each plane: both 0xFFFE and 0x1FFFF give
    // 0xFFFE.
    const bool nonCharacter = (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
    if (cp > 0x10FFFF || nonCharacter)
        cp = 0xFFFD;
    if (cp >= 0xD800 && cp <= 0xDFFF) {
        // Half of a pair written as two \u: checked when the text is inserted.
        emitChar(char16_t(cp));
        // Set after the append for the reason given in emitDecoded().
        m_sawSurrogate = true;
        return;
    }
    // emitChar() takes a single UTF-16 unit, so such characters are added as a pair and to shown
    // text only: 128512 becomes D83D DE00. Font names and level texts go without them.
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
    if (top().chars.hidden)
        return false;
    // Runs before the buffer is prepared, because the label is appended through this same method
    // and must stand before the text. numberParagraph() sets its flag first, so the nested call
    // does not come here again.
    if (!m_paraNumbered && m_listTextDepth == 0)
        numberParagraph();
    const CharProps& props = top().chars;
    if (m_breakPending)
        insertBreak();
    // The buffer has one set of properties for all its text, so a change of properties sends it to
    // the document first.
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

// A list item's number or bullet: the one the document stores, otherwise the
// one its list table gives. Counted either way, so that the two can mix.
void Reader::numberParagraph()
{
    m_paraNumbered = true;
    if (top().para.ls <= 0 || dest() != Dest::Text)
        return;
    // Called even when the document stores its number, because it also advances the counters.
    const QString label = listLabel(top().para);
    if (!label.isEmpty() && !m_listTextSeen) {
        appendText(label);
        m_sawSurrogate = true; // the level text may hold a half of a pair
    }
}

QString Reader::listLabel(const ParaProps& para)
{
    // Advances the counters of the paragraph's override and builds its label. Empty where the
    // override, the list or the level is not defined, in which case nothing is counted.
    const auto o = m_overrideByLs.constFind(para.ls);
    if (o == m_overrideByLs.cend())
        return {};
    ListOverride& over = m_overrides[size_t(*o)];
    const auto l = m_listById.constFind(over.listId);
    if (l == m_listById.cend())
        return {};
    const ListDef& list = m_lists[size_t(*l)];
    const int level = para.ilvl;
    if (level >= list.levelCount)
        return {};
    // The override's own start value goes before the one of the list.
    auto startOf = [&](int k) { return over.startAt[size_t(k)].value_or(list.levels[size_t(k)].start); };
    // A number restarts the levels below it, except those that say otherwise.
    for (int k = level + 1; k < kListLevels; ++k) {
        if (!list.levels[size_t(k)].noRestart)
            over.running[size_t(k)] = false;
    }
    qint64& value = over.value[size_t(level)];
    // The first item takes the start value itself and later ones add one: with a start of 3 the
    // items are 3, 4, 5. The count stops at INT_MAX.
    value = over.running[size_t(level)] ? std::min<qint64>(value + 1, INT_MAX) : startOf(level);
    over.running[size_t(level)] = true;

    const ListLevel& lv = list.levels[size_t(level)];
    QString label;
    // With level 0 at 2 and level 1 at 3, the text of place 0, a full stop and place 1 reads
    // "2.3".
    for (const QChar c : lv.text) {
        const int k = c.unicode();
        if (k >= kListLevels) {
            if (k >= 0x20 || k == '\t') // other control characters are not text
                label += c;
            continue;
        }
        // A level above that has had no item yet shows its start value, without being counted.
        const qint64 n = over.running[size_t(k)] ? over.value[size_t(k)] : startOf(k);
        // A legal level prints the numbers of the other levels as decimals: "II.1" becomes "2.1".
        label += listNumber(n, lv.legal && k != level ? 0 : list.levels[size_t(k)].format);
    }
    // A level with nothing to show gets no tab or space either.
    if (label.isEmpty())
        return {};
    if (lv.follow == 0)
        label += u'\t';
    else if (lv.follow == 1)
        label += u' ';
    return label;
}

void Reader::paragraphEnd()
{
    // A list paragraph without text still gets its number, as no beginText() has run for it.
    if (!m_paraNumbered && dest() == Dest::Text)
        numberParagraph();
    m_paraNumbered = false;
    m_listTextSeen = false;
    // A break still pending means that this paragraph had no content. Making its block now keeps
    // the empty paragraph, and gives the properties below the right block to apply to.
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
    // Compared with the format of the current block, which a separator in the inserted text
    // carries over to the new one.
    if (top().para == m_blockProps) {
        if (m_text.isEmpty())
            m_textProps = top().chars;
        m_text.append(QChar::ParagraphSeparator);
        return;
    }
    // The earlier text has to be in the document before the cursor opens the next block behind it.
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
    // The buffer may hold separators that will still make blocks. Formatting first would change an
    // earlier paragraph than the one that ends here.
    flushText();
    m_cursor.setBlockFormat(blockFormat(para));
    m_blockProps = para;
}

void Reader::flushText()
{
    if (m_text.isEmpty())
        return;
    // Where the properties change between the two halves of a pair, each half is inserted alone
    // and replaced.
    if (m_sawSurrogate) {
        replaceLoneSurrogates(m_text);
        m_sawSurrogate = false;
    }
    m_cursor.insertText(m_text, charFormat(m_textProps));
    // Keeps the memory of the buffer for the text that follows.
    m_text.resize(0);
}

void Reader::endText()
{
    dropLead();
    flushText();
    // Text after the last \par has had no paragraph end, so its block is formatted here. A break
    // still pending is left unmade, its paragraph having its format already.
    if (!m_breakPending)
        applyBlockProps(m_lastPara);
}

void Reader::finish()
{
    // The main text has to be complete before the notes reset the parser's state.
    endText();
    appendNotes();
    m_cursor.endEditBlock();
}

// The notes after the document's text, below a rule, each read like the
// document itself from its own bytes (a note inside a note is not shown).
void Reader::appendNotes()
{
    if (m_notes.empty())
        return;
    QTextBlockFormat rule;
    // An empty block that draws a line across the full width.
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    m_cursor.insertBlock(rule, charFormat(CharProps{}));
    // No paragraph has the rule's format: the next one makes its own block.
    m_blockProps.align = 0xFF;
    // The list does not grow during the loop, because beginNote() stores nothing while
    // m_noteNumber is 0 or more. Fonts, colours and list counters carry on from the main text.
    for (const Note& note : m_notes) {
        m_p = note.begin;
        m_end = note.end;
        // The base entry and one group in place of the document's, both with initial properties,
        // so a note does not inherit formatting from the text around its mark.
        m_stack.assign(2, Group{});
        m_overflow = m_overflowSkipAt = m_skipChars = 0;
        m_lead = -1;
        // The note's first content then opens a block of its own, and a note without content
        // leaves none.
        m_breakPending = true;
        m_paraNumbered = m_listTextSeen = false;
        m_listTextDepth = m_nestPropsDepth = 0;
        m_noteNumber = note.number;
        // A note that belongs to an automatic mark but does not repeat it gets the number and a
        // space in front.
        if (note.number > 0 && !note.hasMark) {
            footnoteMark();
            appendText(QStringLiteral(" "));
        }
        parse();
        endText();
    }
}

// Windows-1252 reads through the program's own table; a single-byte page
// through a table of its upper half made once by the platform's converter; a
// double-byte page through the converter itself.
Reader::Coding Reader::codingOf(int codePage)
{
    if (codePage == 1252)
        return {windows1252HighHalf().data(), nullptr, codePage};
    const CodePageKind kind = codePageKind(codePage);
    // The empty result has code page 0, which callers read as "not available" and answer with the
    // document's code page.
    if (kind == CodePageKind::Unknown)
        return {};
    auto known =
        std::find_if(m_pages.begin(), m_pages.end(), [codePage](const OpenPage& p) { return p.number == codePage; });
    // A page that cannot be opened is stored as well, so the search for a converter is not
    // repeated for it.
    if (known == m_pages.end()) {
        OpenPage page{codePage, openCodePageDecoder(codePage), nullptr};
        if (page.decoder && kind == CodePageKind::SingleByte) {
            // A byte the page leaves unassigned keeps its own value, as in Windows-1252.
            page.highHalf = std::make_unique<std::array<char16_t, 128>>();
            // Index 0 is byte 0x80 and index 127 is byte 0xFF. Only a result of exactly one
            // character that is neither a control below 0x20 nor half of a pair is taken.
            for (int b = 0x80; b <= 0xFF; ++b) {
                const char byte = char(b);
                const QString c = page.decoder->decode(QByteArrayView(&byte, 1));
                (*page.highHalf)[size_t(b - 0x80)] =
                    c.size() == 1 && c[0].unicode() >= 0x20 && !c[0].isSurrogate() ? c[0].unicode() : char16_t(b);
            }
            // The table answers everything from here on. With the decoder gone, textByte() does
            // not treat the page as a double-byte one.
            page.decoder.reset();
        }
        m_pages.push_back(std::move(page));
        known = m_pages.end() - 1;
    }
    if (known->highHalf)
        return {known->highHalf->data(), nullptr, codePage};
    if (known->decoder)
        return {nullptr, known->decoder.get(), codePage};
    return {};
}

// The coding of the font in force (of the font being defined, in the font
// table), or the document's where the font names none that can be read.
const Reader::Coding& Reader::byteCoding()
{
    // Not kept between calls, since \fcharset and \cpg may still change the entry. Its symbol
    // field stays None, so names are read as letters even for a symbol font.
    if (dest() == Dest::FontTable) {
        m_fontTableCoding = codingOf(m_font.codePage);
        if (m_fontTableCoding.codePage == 0)
            m_fontTableCoding = codingOf(m_docCodePage);
        return m_fontTableCoding;
    }
    const int number = top().chars.font;
    // The lookup is repeated only when the font changes or something has set m_tableFont to
    // INT_MIN. The reference returned holds until the next call.
    if (number != m_tableFont) {
        const FontEntry* f = font(number);
        m_coding = codingOf(f ? f->codePage : 0);
        if (m_coding.codePage == 0)
            m_coding = codingOf(m_docCodePage);
        // Set last, because each assignment from codingOf() above would overwrite it.
        m_coding.symbol = f ? f->symbol : SymbolFont::None;
        m_tableFont = number;
    }
    return m_coding;
}

void Reader::commitFont()
{
    if (m_fontPending && m_fontNumber >= 0 && (m_fonts.size() < kMaxFonts || m_fonts.contains(m_fontNumber))) {
        m_font.name = m_font.name.trimmed();
        replaceLoneSurrogates(m_font.name);
        // The name outweighs the character set, and the prefix also covers numbered variants such
        // as "Wingdings 2".
        if (m_font.name.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive))
            m_font.symbol = SymbolFont::Wingdings;
        else if (m_font.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
            m_font.symbol = SymbolFont::Symbol;
        m_fonts.insert(m_fontNumber, m_font);
        // The font in use may be the one just defined, so its coding and all cached character
        // formats have to be made again.
        m_tableFont = INT_MIN;
        m_charFormats.clear();
    }
    // Reset even where the entry was refused, so that its name does not run into the next one.
    m_fontPending = false;
    m_font = FontEntry{};
}

void Reader::commitColor()
{
    if (m_colors.size() < size_t(kMaxColors)) {
        // A bare semicolon names no component and makes an automatic entry. The usual table that
        // opens with one has it at index 0 and its first real colour at index 1.
        m_colors.push_back(m_colorSet ? std::optional<QColor>(QColor(m_red, m_green, m_blue)) : std::nullopt);
        m_charFormats.clear();
    }
    // A component left out of the next entry must read as 0, not as the value of this one.
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
}

const Reader::FontEntry* Reader::font(int number) const
{
    // Any negative number asks for the default font. The pointer can be nullptr and holds only
    // until the table changes.
    const auto it = m_fonts.constFind(number < 0 ? m_defaultFont : number);
    return it == m_fonts.cend() ? nullptr : &*it;
}

const QTextCharFormat& Reader::charFormat(const CharProps& p)
{
    if (const QTextCharFormat* known = m_charFormats.find(p))
        return *known;
    QTextCharFormat f;
    // Without a named entry no family is set.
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
        // Index 0, an index past the table and an automatic entry all leave the colour unset.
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
    // 1440 twips are an inch, so an indent of 720 becomes 48 pixels.
    QTextBlockFormat f;
    static constexpr std::array<Qt::Alignment, 4> kAlign = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                                            Qt::AlignJustify};
    // The value is used as an index without a test, so only 0 to 3 may get here. The 0xFF that
    // appendNotes() sets is only compared.
    f.setAlignment(kAlign[p.align]);
    // Negative margins and spacing count as 0. The first-line indent keeps its sign, as a hanging
    // indent needs it: -360 twips give -24 pixels.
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

// Replaces the whole content of the document. Undo is switched off while loading, so that the load
// leaves no step to take back, and the earlier setting is restored at the end.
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

// The old content is cleared before the file is read. The result of the read is a temporary that
// lives to the end of the statement, so the view of its bytes holds all through readRtf().
void loadRtfFile(const QString& path, QTextDocument& doc)
{
    doc.clear();
    readRtf(readWholeFile(path, kRtfMaxFileSize, Oversize::Cut).bytes, doc);
}

} // namespace lorvo
