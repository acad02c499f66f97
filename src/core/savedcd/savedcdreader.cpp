/*
 * Turns the bytes of a saved-CD text file into the rows, directory tree, label, client and
 * capacity of a designed CD, in three stages. parseSavedCD cuts the text into fields by line
 * number and byte column and knows nothing of the catalogue. checkSavedCD drops the titles the
 * catalogue lacks, renumbers the tree around them and checks the parent of each node it keeps;
 * applyLoadedCD then puts the outcome into the CD. openSavedCD runs the stages in that order and
 * applies nothing unless the earlier ones succeed. A FileError thrown while the file or the
 * catalogue is read comes back as an error result with its message.
 */
#include "core/savedcd/savedcdreader.h"

#include "core/catalogue/fileerror.h"
#include "core/savedcd/savedcdformat.h"
#include "core/savedcd/savedcdtext.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"

#include <QFile>
#include <QSet>

namespace lorvo {

using namespace savedcd;

namespace {

// The returned views point into bytes, which must outlive them. LF ends a line and one CR before
// it is dropped, so "a\r\n\nb" gives "a", an empty line and "b"; an LF at the very end adds no
// further line. A last line without LF is kept as it stands.
std::vector<QByteArrayView> splitLines(QByteArrayView bytes)
{
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // Taken before end steps back over a CR; computed afterwards, it would start the next line
        // on the LF instead of behind it.
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        else if (end > start && bytes[end - 1] == '\r')
            --end;
        lines.push_back(bytes.sliced(start, end - start));
        start = next;
    }
    return lines;
}

QByteArrayView field(QByteArrayView line, qsizetype column, qsizetype width)
{
    // sliced() needs a range inside the view, so a column past the end or a width of zero or less
    // gives an empty field, and a field that runs over the end is cut there: column 35 with width
    // 70 on a 50-byte line gives 15 bytes.
    if (column >= line.size() || width <= 0)
        return {};
    return line.sliced(column, qMin(width, line.size() - column));
}

// A title ID (S or M) whose code is not a whole number.
bool badTitleCode(QByteArrayView id)
{
    const TitleId read = TitleId::read(id);
    return read.isTitle() && !read.code();
}

QString quoted(QByteArrayView text)
{
    return QLatin1Char('"') + fromAnsi(text) + QLatin1Char('"');
}

// Starts from a fresh result, so rows and nodes read before the error are not handed back with it.
ParseResult parseError(QString text)
{
    ParseResult result;
    result.status = ParseResult::Error;
    result.error = std::move(text);
    return result;
}

OpenResult openError(QString text)
{
    OpenResult result;
    result.status = OpenResult::Error;
    result.error = std::move(text);
    return result;
}

} // namespace

// Fields are cut at fixed byte positions, not at the column separators, so a " | " inside a title
// stays part of it. A line that ends early gives empty fields instead of failing.
CDRow SplitRowLine(QByteArrayView line)
{
    CDRow row;
    row.id = trimBlanks(field(line, kIdColumn, kIdWidth));
    row.cdName = trimBlanks(field(line, kCDNameColumn, kCDNameWidth));
    row.sizeText = trimBlanks(field(line, kSizeColumn, kSizeWidth));
    row.title = trimBlanks(field(line, kTitleColumn, kTitleReadWidth));
    return row;
}

// The first "*" ends the id and the last one starts the parent index: "D*A*B*0" gives id "D",
// caption "A*B" and parent text "0". Two different stars are required; an empty id passes here and
// is refused by parseSavedCD.
std::optional<NodeLineParts> SplitNodeLine(QByteArrayView line)
{
    const qsizetype first = line.indexOf('*');
    const qsizetype last = line.lastIndexOf('*');
    if (first < 0 || first == last)
        return std::nullopt;
    NodeLineParts parts;
    parts.id = line.first(first).toByteArray();
    // A caption may itself hold "*": the parent index follows the last one.
    parts.caption = line.sliced(first + 1, last - first - 1).toByteArray();
    parts.parentText = line.sliced(last + 1).toByteArray();
    return parts;
}

ParseResult parseSavedCD(QByteArrayView bytes)
{
    ParseResult result;
    std::vector<QByteArrayView> lines = splitLines(bytes);
    // A text editor easily leaves empty lines at the end of a file.
    while (!lines.empty() && lines.back().isEmpty())
        lines.pop_back();
    if (lines.empty() || lines[0] != kSignature)
        return result;

    // Without the separator line the rows have no end: refused like any other
    // file that is not a saved CD.
    qsizetype separatorLine = 0; // 1-based
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i] == kSeparatorLine) {
            separatorLine = qsizetype(i) + 1;
            break;
        }
    }
    if (separatorLine == 0)
        return result;

    // Takes the 1-based line numbers that the messages use. A number outside the file gives an
    // empty line, so a file cut short needs no bounds checks below.
    const auto line = [&lines](qsizetype n) -> QByteArrayView {
        return n >= 1 && n <= qsizetype(lines.size()) ? lines[n - 1] : QByteArrayView();
    };
    const qsizetype rowCount = qMax<qsizetype>(0, separatorLine - 6);

    ParsedSavedCD& cd = result.cd;
    cd.client = trimBlanksRight(field(line(3), 9, 30));
    cd.label = trimBlanksRight(field(line(4), 8, 11));

    cd.rows.reserve(rowCount);
    for (qsizetype i = 0; i < rowCount; ++i) {
        const qsizetype n = 6 + i;
        CDRow row = SplitRowLine(line(n));
        if (badTitleCode(row.id))
            return parseError(
                QStringLiteral("Line %1: the code of %2 is not a valid whole number.").arg(n).arg(quoted(row.id)));
        cd.rows.push_back(std::move(row));
    }

    const qsizetype capacityLine = 8 + rowCount;
    const QByteArrayView capacityRow = line(capacityLine);
    // Leaves out the first 8 and the last 2 bytes of the line. On a line shorter than that the
    // width turns negative, which field() answers with an empty text.
    const QByteArray capacityText = trimBlanks(field(capacityRow, 8, capacityRow.size() - 2 - 8));
    const std::optional<qint32> capacity = parseWhole32(capacityText);
    if (!capacity)
        return parseError(QStringLiteral("Line %1: the capacity %2 is not a valid whole number.")
                              .arg(capacityLine)
                              .arg(quoted(capacityText)));
    cd.capacity = *capacity;

    // Runs to the end of the file, so an empty line between two nodes is an error; only those at
    // the very end were removed above. No node lines at all is accepted.
    for (qsizetype n = 11 + rowCount; n <= qsizetype(lines.size()); ++n) {
        const std::optional<NodeLineParts> parts = SplitNodeLine(line(n));
        if (!parts || parts->id.isEmpty())
            return parseError(QStringLiteral("Line %1 is not a structure line: %2.").arg(n).arg(quoted(line(n))));
        if (badTitleCode(parts->id))
            return parseError(
                QStringLiteral("Line %1: the code of %2 is not a valid whole number.").arg(n).arg(quoted(parts->id)));
        // Only the number itself is checked here; whether it names an earlier directory is settled
        // in checkSavedCD.
        const std::optional<qint32> parent = parseWhole32(parts->parentText);
        if (!parent)
            return parseError(QStringLiteral("Line %1: the parent index %2 is not a valid whole number.")
                                  .arg(n)
                                  .arg(quoted(parts->parentText)));
        cd.nodes.push_back(SavedNode{parts->id, parts->caption, *parent});
    }
    result.status = ParseResult::Parsed;
    return result;
}

QList<QByteArray> LoadedCD::messages() const
{
    // One message per title up to the limit, then a single line counting the rest: if the limit
    // were 20, 23 skipped titles would give 20 messages and "... and 3 more titles".
    QList<QByteArray> out;
    const qsizetype single = qMin<qsizetype>(skippedTitles.size(), kMaxSkipMessages);
    out.reserve(single + 1);
    for (qsizetype i = 0; i < single; ++i)
        out.append(skipMessage(skippedTitles[i]));
    if (const qsizetype more = skippedTitles.size() - single)
        out.append("... and " + QByteArray::number(more) +
                   " more titles will be skipped, because they don't exist in the actual database !!!");
    return out;
}

// With ',' as sep, "12.5" becomes "12,5", "700" becomes "700,0" and "-3" becomes "-3,0". Only the
// first non-digit is replaced; anything odd after it is left for the caller's parseDecimal to
// judge.
QByteArray sizeTextFromFile(QByteArrayView text, char sep)
{
    // A negative size (possible in a catalogue) keeps its sign in front.
    const bool negative = text.startsWith('-');
    QByteArray digits = text.sliced(negative ? 1 : 0).toByteArray();
    // Files move between machines: whatever separator the writer used becomes
    // the user's own. Digits alone are whole megabytes, as the writer writes them.
    if (const int pos = FirstNonDigit(digits))
        digits[pos - 1] = sep;
    else
        digits.append(sep).append('0');
    return negative ? '-' + digits : digits;
}

QString wrongFormatMessage()
{
    return QStringLiteral("Wrong Format !!!");
}

QByteArray skipMessage(QByteArrayView title)
{
    return '"' + title.toByteArray() + "\" will be skipped, because doesn't exist in the actual database !!!";
}

// Takes parsed by value because its texts are moved into the result. Rows and title nodes missing
// from the catalogue are left out and noted, whereas a bad size or parent among those kept fails
// the whole CD.
OpenResult checkSavedCD(ParsedSavedCD parsed, const Catalogue& catalogue, char sep)
{
    // Every title id of the file, read once, so that each catalogue file is
    // read once for all of them.
    QList<qint32> softwareCodes, melodyCodes;
    const auto collect = [&](const QByteArray& text) {
        TitleId id = TitleId::read(text);
        if (id.isTitle() && id.code())
            (id.kind() == IdKind::Software ? softwareCodes : melodyCodes).append(*id.code());
        return id;
    };
    // Kept parallel to parsed.rows and parsed.nodes, so the loops below can look up an id by the
    // same index without reading it again.
    std::vector<TitleId> rowIds, nodeIds;
    rowIds.reserve(parsed.rows.size());
    nodeIds.reserve(parsed.nodes.size());
    for (const CDRow& row : parsed.rows)
        rowIds.push_back(collect(row.id));
    for (const SavedNode& node : parsed.nodes)
        nodeIds.push_back(collect(node.id));

    QSet<qint32> software, melodies;
    try {
        if (!softwareCodes.isEmpty())
            software = catalogue.ExistingSoftware(softwareCodes);
        if (!melodyCodes.isEmpty())
            melodies = catalogue.ExistingMelodies(melodyCodes);
    } catch (const FileError& error) {
        return openError(error.message());
    }
    // An id of any other kind is not in the catalogue.
    const auto inCatalogue = [&](const TitleId& id) {
        return id.isTitle() && id.code() && (id.kind() == IdKind::Software ? software : melodies).contains(*id.code());
    };

    OpenResult result;
    LoadedCD& cd = result.cd;
    cd.client = std::move(parsed.client);
    cd.label = std::move(parsed.label);
    cd.capacity = parsed.capacity;

    const int rowCount = int(parsed.rows.size());
    cd.rows.reserve(parsed.rows.size());
    for (int i = 0; i < rowCount; ++i) {
        CDRow& row = parsed.rows[std::size_t(i)];
        // Comes before the size check, so a bad size in a row that is left out does not stop the
        // CD from opening.
        if (!inCatalogue(rowIds[std::size_t(i)])) {
            cd.skippedTitles.append(std::move(row.title));
            continue;
        }
        // Held apart from row.sizeText until it has parsed, so that the message can quote the text
        // as the file has it.
        QByteArray sizeText = sizeTextFromFile(row.sizeText, sep);
        if (!parseDecimal(sizeText, sep))
            return openError(
                QStringLiteral("Line %1: the size %2 is not a valid number.").arg(6 + i).arg(quoted(row.sizeText)));
        row.sizeText = std::move(sizeText);
        cd.rows.push_back(std::move(row));
    }

    // Kinds and depths of the nodes rebuilt so far, root first, to check every parent.
    std::vector<IdKind> rebuiltKinds{IdKind::Root};
    // Index 0 is the root at depth 0, so its children have depth 1. Both vectors grow only with
    // nodes that are kept, which makes an adjusted parent index fit them directly.
    std::vector<int> rebuiltDepths{0};
    rebuiltKinds.reserve(parsed.nodes.size() + 1);
    rebuiltDepths.reserve(parsed.nodes.size() + 1);
    // k is the node's number in the file, where 0 means the root. It only rises, so skipList stays
    // sorted, as the binary searches below require.
    for (int k = 1; k <= int(parsed.nodes.size()); ++k) {
        SavedNode& node = parsed.nodes[std::size_t(k - 1)];
        const TitleId& id = nodeIds[std::size_t(k - 1)];
        // Directories are not titles and so pass, although inCatalogue is false for them.
        if (id.isTitle() && !inCatalogue(id)) {
            cd.skipList.append(k);
            continue;
        }
        const qint32 parent = node.parentIndex;
        // Titles never hold children, so the nodes left out have none and
        // every later index moves down by the number left out before it.
        const qsizetype before =
            std::lower_bound(cd.skipList.cbegin(), cd.skipList.cend(), parent) - cd.skipList.cbegin();
        // If node 2 was left out, parent 3 has one skipped number before it and becomes 2, the
        // place node 3 took in the rebuilt list.
        const qint64 adjusted = qint64(parent) - before;
        // The parent must come before its child and must not be a skipped title. This is tested
        // ahead of the lookups below, since a negative index cast to size_t would reach far
        // outside the vectors.
        const bool namesNode =
            parent >= 0 && parent < k && !std::binary_search(cd.skipList.cbegin(), cd.skipList.cend(), parent);
        if (!namesNode || adjusted >= qint64(rebuiltKinds.size()) ||
            (rebuiltKinds[std::size_t(adjusted)] != IdKind::Root &&
             rebuiltKinds[std::size_t(adjusted)] != IdKind::Directory))
            return openError(QStringLiteral("Line %1: the parent index %2 names no directory of the structure.")
                                 .arg(10 + rowCount + k)
                                 .arg(parent));
        const int depth = rebuiltDepths[std::size_t(adjusted)] + 1;
        if (depth > kMaxTreeDepth)
            return openError(QStringLiteral("Line %1: the directories nest deeper than %2 levels.")
                                 .arg(10 + rowCount + k)
                                 .arg(kMaxTreeDepth));
        cd.nodes.push_back(LoadedNode{std::move(node.id), std::move(node.caption), int(adjusted)});
        rebuiltKinds.push_back(id.kind());
        rebuiltDepths.push_back(depth);
    }
    result.status = OpenResult::Loaded;
    return result;
}

OpenResult readSavedCD(const QString& path, const Catalogue& catalogue, char sep)
{
    QByteArray bytes;
    try {
        QFile file(path);
        openForReading(file);
        // Refuse a foreign file by its first line before reading all of it.
        const QByteArray head = file.peek(kSignature.size() + 2);
        // A failed peek gives no bytes, which would otherwise pass for a foreign file instead of a
        // read error.
        if (file.error() != QFileDevice::NoError)
            throw FileError(path, file.errorString(), FileError::Operation::Read);
        // The signature must fill its line: end of file, LF or CR LF may follow it, while a longer
        // first line that merely begins with it is refused.
        const bool signatureLine =
            head.startsWith(kSignature) && (head.size() == kSignature.size() || head[kSignature.size()] == '\n' ||
                                            head.mid(kSignature.size(), 2) == "\r\n");
        if (!signatureLine)
            return OpenResult{};
        WholeFile whole = readWhole(file, path, kMaxSavedCDFileBytes, Oversize::Refuse);
        // Past the bound a file is no saved CD this program can hold.
        if (whole.oversize)
            return OpenResult{};
        bytes = std::move(whole.bytes);
    } catch (const FileError& error) {
        return openError(error.message());
    }

    ParseResult parsed = parseSavedCD(bytes);
    switch (parsed.status) {
    case ParseResult::WrongFormat:
        return OpenResult{};
    case ParseResult::Error:
        return openError(parsed.error);
    case ParseResult::Parsed:
        break;
    }
    return checkSavedCD(std::move(parsed.cd), catalogue, sep);
}

// Expects nodes as checkSavedCD leaves them, each parent index pointing to the root or an earlier
// node; the indices are used here without a check.
void applyLoadedCD(DesignedCD& cd, const LoadedCD& loaded, char sep)
{
    replaceRows(cd, loaded.rows, sep);

    // The tree is rebuilt whole, announced as one reset rather than node by node.
    cd.tree.rebuild([&] {
        cd.tree.ResetTree(cd.cdLabel);
        // Position 0 is the root and position i the i-th loaded node, the numbering
        // LoadedNode::parent uses, so a parent's pointer is present before its children are added.
        std::vector<CDNode*> rebuilt{cd.tree.root()};
        rebuilt.reserve(loaded.nodes.size() + 1);
        for (const LoadedNode& node : loaded.nodes)
            rebuilt.push_back(cd.tree.addChild(rebuilt[std::size_t(node.parent)], node.caption, node.id));
        cd.cdLabel = loaded.label;
        cd.tree.rename(cd.tree.root(), loaded.label);
    });
    cd.cdCapacity = loaded.capacity;
}

// The CD is changed only after reading and checking have succeeded, so on an error or a wrong
// format it keeps its contents. The result still carries the loaded data, from which the caller
// can take the messages on skipped titles.
OpenResult openSavedCD(DesignedCD& cd, const QString& path, const Catalogue& catalogue, char sep)
{
    OpenResult result = readSavedCD(path, catalogue, sep);
    if (result.ok())
        applyLoadedCD(cd, result.cd, sep);
    return result;
}

} // namespace lorvo
