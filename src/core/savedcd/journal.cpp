/*
 * Turns the state of all the CDs being designed into one text and back, so that it can be kept in
 * a file and read again. The text holds one item a line in a fixed order: a first line, the time,
 * then for each CD its settings, rows and nodes, and an end line. The writing side, journalBytes,
 * and the reading side, Parser, share no table of keys, so a change of key, order or escape has to
 * be made in both. Reading is all or nothing: the first fault stops it, and the caller gets a text
 * naming the fault instead of a journal.
 */
#include "core/savedcd/journal.h"

#include "core/catalogue/fileread.h"
#include "core/catalogue/filewrite.h"

#include <algorithm>
#include <charconv>

namespace lorvo {

namespace {

// Both marks are compared byte for byte, so changing either one makes the journals already on disk
// unreadable.
constexpr QByteArrayView kFirstLine = "Lorvo Client journal 1";
constexpr QByteArrayView kLastLine = "end of journal";

// Appends text with the backslash, tab, CR and LF escaped; runs without
// them go in whole.
void appendEscaped(QByteArray& out, QByteArrayView text)
{
    // Start of the run not yet copied. For a, tab, b the loop copies "a" and then the two
    // characters of the escape, sets start to 2, and the append after the loop copies "b".
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* escape = c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : c == '\n' ? "\\n" : nullptr;
        if (!escape)
            continue;
        out.append(text.sliced(start, i - start));
        out.append(escape, 2);
        start = i + 1;
    }
    out.append(text.sliced(start));
}

// The exact reverse of appendEscaped. A backslash followed by anything but the four known
// characters gives nullopt, so damaged text is refused rather than guessed at.
std::optional<QByteArray> unescaped(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The writer escapes these two, so a raw one means the line was not written by it. A raw
        // LF cannot get here, because the lines were already split at LF.
        if (c == '\t' || c == '\r')
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps to the character after the backslash; a backslash that ends the text has none.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// The whole text must be one decimal number within low and high, both included. from_chars takes a
// minus but no plus and no leading blank, and it stops at the first other character: "12x" leaves
// at before end and is refused. A number too big for 64 bits comes back as an error.
std::optional<qint64> wholeNumber(QByteArrayView text, qint64 low, qint64 high)
{
    qint64 value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.isEmpty() || error != std::errc() || at != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// readCD accepts exactly these two words.
const char* viewName(ViewMode view)
{
    return view == ViewMode::Tree ? "tree" : "list";
}

// Reads the journal line by line; the first fault ends the reading.
class Parser {
public:
    // Keeps only a view, so the bytes must outlive the parser.
    explicit Parser(QByteArrayView bytes) : m_bytes(bytes) {}

    // Good for one call, since the position is not set back. The journal is built in a local and
    // handed over after the last check, so a half-read one never gets out.
    JournalRead run()
    {
        JournalRead result;
        Journal journal;
        if (nextLine() != kFirstLine) {
            fault(QStringLiteral("it is not a journal of this program"));
            return failed();
        }
        if (!readWritten(journal))
            return failed();
        // The number of CDs is not stored: a section is expected for every one, unused ones too.
        for (int index = 0; index < kJournaledCDs; ++index) {
            if (!readCD(index, journal.cds[size_t(index)]))
                return failed();
        }
        if (nextLine() != kLastLine) {
            fault(QStringLiteral("it was cut short"));
            return failed();
        }
        // The end line must also be the last thing in the bytes, its LF included.
        if (m_at < m_bytes.size()) {
            fault(QStringLiteral("something follows its end"));
            return failed();
        }
        result.journal = std::move(journal);
        return result;
    }

private:
    // The next line without its LF; a last line needs its LF too.
    QByteArrayView nextLine()
    {
        // Counted before the line is looked for, so a fault names the line being read, the first
        // being 1.
        m_line += 1;
        const qsizetype end = m_bytes.indexOf('\n', m_at);
        if (end < 0) {
            // With the position at the end, every later call finds no LF either. The flag tells
            // this empty result from a line that is really empty.
            m_at = m_bytes.size();
            m_cut = true;
            return {};
        }
        const QByteArrayView line = m_bytes.sliced(m_at, end - m_at);
        m_at = end + 1;
        return line;
    }

    // "key value": the value of the next line, which must carry this key.
    std::optional<QByteArrayView> field(QByteArrayView key)
    {
        const QByteArrayView line = nextLine();
        if (m_cut) {
            fault(QStringLiteral("it was cut short"));
            return std::nullopt;
        }
        // The length is tested before the byte after the key is looked at. That byte must be a
        // blank, so "rows 3" does not pass for the key "row". A key and blank with nothing after
        // them give an empty value, as an empty label is written.
        if (!line.startsWith(key) || line.size() == key.size() || line[key.size()] != ' ') {
            fault(QStringLiteral("line %1 should hold \"%2\"").arg(m_line).arg(QString::fromLatin1(key)));
            return std::nullopt;
        }
        return line.sliced(key.size() + 1);
    }

    std::optional<QByteArray> text(QByteArrayView key)
    {
        const std::optional<QByteArrayView> value = field(key);
        if (!value)
            return std::nullopt;
        std::optional<QByteArray> out = unescaped(*value);
        if (!out)
            fault(QStringLiteral("line %1 holds a bad escape").arg(m_line));
        return out;
    }

    // The number of the next line, which must carry this key and lie from low to high.
    std::optional<qint64> number(QByteArrayView key, qint64 low, qint64 high)
    {
        const std::optional<QByteArrayView> value = field(key);
        if (!value)
            return std::nullopt;
        const std::optional<qint64> out = wholeNumber(*value, low, high);
        if (!out)
            fault(QStringLiteral("line %1 holds no number from %2 to %3").arg(m_line).arg(low).arg(high));
        return out;
    }

    bool readWritten(Journal& journal)
    {
        const std::optional<QByteArrayView> value = field("written");
        if (!value)
            return false;
        // The writer puts the time in UTC with its mark; a text without any zone would be taken as
        // local time.
        journal.written = QDateTime::fromString(QString::fromLatin1(*value), Qt::ISODate);
        if (!journal.written.isValid())
            return fault(QStringLiteral("line %1 holds no time").arg(m_line));
        // Kept to the second, as it is written: the format also reads fractions
        // ("18:05.09" is 18:05:05.4), which a rewrite would not carry.
        journal.written = journal.written.toUTC();
        journal.written.setTime(journal.written.time().addMSecs(-journal.written.time().msec()));
        return true;
    }

    // Reads the lines in the very order journalBytes writes them. The fields are filled once all
    // the settings have been read, then come the rows and the nodes.
    bool readCD(int index, JournaledCD& cd)
    {
        const std::optional<qint64> number = this->number("cd", 1, kJournaledCDs);
        if (!number)
            return false;
        if (*number != index + 1)
            return fault(QStringLiteral("line %1 names the wrong CD").arg(m_line));
        const std::optional<QByteArray> file = text("file");
        // Each step from here runs only if the one before gave a value, so one test of the last
        // covers the whole chain and nothing is read past a fault. The this-> is needed because
        // the local number hides the method.
        const auto modified = file ? this->number("modified", 0, 1) : std::nullopt;
        const auto view = modified ? field("view") : std::nullopt;
        if (!view)
            return false;
        if (*view != "list" && *view != "tree")
            return fault(QStringLiteral("line %1 names no view").arg(m_line));
        // The enumerator's own value is stored, so renumbering Comparison would change what
        // existing journals mean. An enumerator added after CodeDescending is refused until this
        // limit is raised.
        const auto order = this->number("order", 0, qint64(Comparison::CodeDescending));
        const auto label = order ? text("label") : std::nullopt;
        const auto client = label ? text("client") : std::nullopt;
        // The limits here and on the directories make the later casts to 32 bits lossless.
        const auto capacity = client ? this->number("capacity", INT32_MIN, INT32_MAX) : std::nullopt;
        const auto directories = capacity ? this->number("directories", 0, INT32_MAX) : std::nullopt;
        // A first, loose limit on the count. The reserve below is tighter: the shortest row line,
        // "row " with three tabs and its LF, is 8 bytes, so 800 bytes left reserve at most 100
        // rows whatever the count claims.
        const auto rows = directories ? this->number("rows", 0, m_bytes.size()) : std::nullopt;
        if (!rows)
            return false;
        cd.state.fileName = QString::fromUtf8(*file);
        cd.modified = *modified == 1;
        cd.view = *view == "tree" ? ViewMode::Tree : ViewMode::List;
        cd.comparison = Comparison(*order);
        cd.state.label = *label;
        cd.client = *client;
        cd.state.capacity = qint32(*capacity);
        cd.state.directoryCounter = int(*directories);
        // Each row takes a line, so the count cannot pass the lines left.
        cd.state.rows.reserve(size_t(std::min<qint64>(*rows, (m_bytes.size() - m_at) / 8)));
        for (qint64 i = 0; i < *rows; ++i) {
            std::optional<CDRow> row = readRow();
            if (!row)
                return false;
            cd.state.rows.push_back(std::move(*row));
        }
        // A count of 0 is accepted and leaves the CD without even a root.
        const auto nodes = this->number("nodes", 0, m_bytes.size());
        if (!nodes)
            return false;
        return readNodes(*nodes, cd.state);
    }

    std::optional<CDRow> readRow()
    {
        const std::optional<QByteArrayView> value = field("row");
        if (!value)
            return std::nullopt;
        // Split before unescaping, so an escaped tab inside a title does not divide the row.
        const QList<QByteArrayView> parts = splitTabs(*value, 4);
        if (parts.size() != 4) {
            fault(QStringLiteral("line %1 is no row").arg(m_line));
            return std::nullopt;
        }
        CDRow row;
        // The order of the parts in the line, which is not the order of the members in CDRow.
        QByteArray* fields[] = {&row.id, &row.cdName, &row.sizeText, &row.title};
        for (int i = 0; i < 4; ++i) {
            std::optional<QByteArray> part = unescaped(parts[i]);
            if (!part) {
                fault(QStringLiteral("line %1 holds a bad escape").arg(m_line));
                return std::nullopt;
            }
            *fields[i] = std::move(*part);
        }
        return row;
    }

    // Nodes in pre-order: the root first (parent -1), then each node after its
    // parent, which is the root or a directory; depth is counted as they come.
    bool readNodes(qint64 count, CDState& state)
    {
        // The level of each node read so far, by its index; the root has level 0.
        std::vector<int> depth;
        for (qint64 i = 0; i < count; ++i) {
            const std::optional<QByteArrayView> value = field("node");
            if (!value)
                return false;
            const QList<QByteArrayView> parts = splitTabs(*value, 3);
            if (parts.size() != 3)
                return fault(QStringLiteral("line %1 is no node").arg(m_line));
            const std::optional<QByteArray> id = unescaped(parts[0]);
            const std::optional<QByteArray> text = unescaped(parts[1]);
            // A parent must be an earlier node, which makes the lookups by its index below valid.
            // For the first node the range is -1 to -1.
            const std::optional<qint64> parent = wholeNumber(parts[2], -1, i - 1);
            if (!id || !text || !parent || (i == 0) != (*parent == -1))
                return fault(QStringLiteral("line %1 is no node of this tree").arg(m_line));
            const IdKind kind = idKind(*id);
            // The first node must be a root, and no later one may be.
            if (i == 0 ? kind != IdKind::Root : kind == IdKind::Root)
                return fault(QStringLiteral("line %1 is no node of this tree").arg(m_line));
            int level = 0;
            if (i > 0) {
                const IdKind parentKind = idKind(state.nodes[size_t(*parent)].id);
                if (parentKind != IdKind::Root && parentKind != IdKind::Directory)
                    return fault(QStringLiteral("line %1 puts a node under a title").arg(m_line));
                level = depth[size_t(*parent)] + 1;
                if (level > kMaxTreeDepth)
                    return fault(QStringLiteral("line %1 lies too deep").arg(m_line));
            }
            depth.push_back(level);
            state.nodes.push_back({int(*parent), *text, *id});
        }
        return true;
    }

    // The line's fields; at most one more than `parts`, which is enough to
    // tell a line with too many from a right one.
    static QList<QByteArrayView> splitTabs(QByteArrayView text, int parts)
    {
        // With parts 4, a line of six fields gives five and stops, and the caller sees that 5 is
        // not 4. A text without a tab gives one field, even when it is empty.
        QList<QByteArrayView> out;
        qsizetype start = 0;
        while (out.size() <= parts) {
            const qsizetype tab = text.indexOf('\t', start);
            if (tab < 0) {
                out << text.sliced(start);
                break;
            }
            out << text.sliced(start, tab - start);
            start = tab + 1;
        }
        return out;
    }

    // Keeps the first fault met; always false, for the caller to return.
    bool fault(QString text)
    {
        // An empty text stands for no fault yet, so a fault must never be given an empty one.
        if (m_fault.isEmpty())
            m_fault = std::move(text);
        return false;
    }
    JournalRead failed() const
    {
        JournalRead result;
        result.fault = m_fault;
        return result;
    }

    QByteArrayView m_bytes;
    // Offset of the first byte not yet taken.
    qsizetype m_at = 0;
    qint64 m_line = 0;
    bool m_cut = false;
    QString m_fault;
};

} // namespace

// Counts rows, so directories are left out and a title on two CDs counts twice.
qsizetype Journal::titleCount() const
{
    qsizetype count = 0;
    for (const JournaledCD& cd : cds)
        count += qsizetype(cd.state.rows.size());
    return count;
}

// A root alone is not work, but a directory without titles is. A label, client or capacity does
// not count by itself.
bool JournaledCD::holdsWork() const
{
    return !state.rows.empty() || state.nodes.size() > 1 || !state.fileName.isEmpty() || modified;
}

int Journal::usedCDs() const
{
    return int(std::count_if(cds.begin(), cds.end(), [](const JournaledCD& cd) { return cd.holdsWork(); }));
}

// The line order here is what readCD expects.
QByteArray journalBytes(const Journal& journal)
{
    // Written a few times a second while the user works: one buffer, sized
    // up front, and no temporary texts.
    qsizetype size = 256;
    for (const JournaledCD& cd : journal.cds) {
        // One UTF-16 unit takes at most three bytes in UTF-8. Escapes are not counted, so the size
        // is an estimate, and the buffer grows if it falls short.
        size += 512 + cd.state.fileName.size() * 3;
        for (const CDRow& row : cd.state.rows)
            size += 8 + row.id.size() + row.cdName.size() + row.sizeText.size() + row.title.size();
        for (const CDStateNode& node : cd.state.nodes)
            size += 16 + node.id.size() + node.text.size();
    }
    QByteArray out;
    out.reserve(size);
    // Only the value is escaped, which keeps it on one line; the key goes out as it is.
    const auto field = [&out](QByteArrayView key, QByteArrayView value) {
        out.append(key).append(' ');
        appendEscaped(out, value);
        out.append('\n');
    };
    const auto number = [&out](QByteArrayView key, qint64 value) {
        out.append(key).append(' ').append(QByteArray::number(value)).append('\n');
    };
    out.append(kFirstLine).append('\n');
    out.append("written ").append(journal.written.toUTC().toString(Qt::ISODate).toLatin1()).append('\n');
    for (int index = 0; index < kJournaledCDs; ++index) {
        const JournaledCD& cd = journal.cds[size_t(index)];
        const CDState& s = cd.state;
        number("cd", index + 1);
        field("file", s.fileName.toUtf8());
        number("modified", cd.modified ? 1 : 0);
        field("view", viewName(cd.view));
        number("order", int(cd.comparison));
        field("label", s.label);
        field("client", cd.client);
        number("capacity", s.capacity);
        number("directories", s.directoryCounter);
        number("rows", qint64(s.rows.size()));
        for (const CDRow& row : s.rows) {
            out.append("row ");
            // The parts are escaped one by one, so the raw tabs between them can only be
            // separators.
            appendEscaped(out, row.id);
            out.append('\t');
            appendEscaped(out, row.cdName);
            out.append('\t');
            appendEscaped(out, row.sizeText);
            out.append('\t');
            appendEscaped(out, row.title);
            out.append('\n');
        }
        number("nodes", qint64(s.nodes.size()));
        for (const CDStateNode& node : s.nodes) {
            out.append("node ");
            appendEscaped(out, node.id);
            out.append('\t');
            appendEscaped(out, node.text);
            // The parent is an index into this same list of nodes, -1 for the root.
            out.append('\t').append(QByteArray::number(node.parent)).append('\n');
        }
    }
    out.append(kLastLine).append('\n');
    return out;
}

// The texts in the result are copies, so the bytes are needed only during the call.
JournalRead parseJournal(QByteArrayView bytes)
{
    return Parser(bytes).run();
}

JournalRead readJournal(const QString& path)
{
    const WholeFile file = readWholeFile(path, kMaxJournalBytes, Oversize::Refuse);
    // Told apart before parsing, so a file over the limit is reported by its size and not by a
    // fault in its text.
    if (file.oversize) {
        JournalRead result;
        result.fault = QStringLiteral("it is larger than any journal");
        return result;
    }
    return parseJournal(file.bytes);
}

std::optional<QString> writeJournal(const QString& path, const QByteArray& bytes)
{
    // The bytes are borrowed by reference, so the function passed on is good only until this call
    // returns.
    return replaceFile(path, [&bytes](QIODevice& file) { return writeAll(file, bytes); });
}

// Carries over only client, label, capacity, rows and nodes; the file name, view, order, directory
// counter and modified mark stay behind.
ParsedSavedCD asSavedCD(const JournaledCD& cd)
{
    ParsedSavedCD parsed;
    parsed.client = cd.client;
    parsed.label = cd.state.label;
    parsed.capacity = cd.state.capacity;
    parsed.rows = cd.state.rows;
    // The file's node lines leave out the root: line k is node k.
    for (size_t i = 1; i < cd.state.nodes.size(); ++i) {
        const CDStateNode& node = cd.state.nodes[i];
        parsed.nodes.push_back({node.id, node.text, qint32(node.parent)});
    }
    return parsed;
}

} // namespace lorvo
