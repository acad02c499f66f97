/*
 * Turns a designed CD into the lines of a saved-CD file: signature and header, one fixed-column
 * line per title, the totals, then the tree. saveCD drives it: it sorts the rows, has writeSavedCD
 * fill the device that replaceFile supplies, and sorts again once that succeeded. checkCapacity
 * stands apart from that path and changes nothing in the CD. Sizes are added up as whole units,
 * kUnitsPerMb to the megabyte, and turned back into text with the caller's separator.
 */
#include "core/savedcd/savedcdwriter.h"

#include "core/catalogue/filewrite.h"

#include "core/savedcd/savedcdformat.h"
#include "core/savedcd/savedcdtext.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"

#include <QHash>
#include <QtNumeric>

namespace lorvo {

using namespace savedcd;

namespace {

// A save names the size at fault in its own words.
QString notANumber(QByteArrayView text)
{
    return QStringLiteral("\"%1\" is not a valid size in megabytes").arg(fromAnsi(text));
}

// A line break inside a text would split its line and the file would no
// longer read back: CR and LF are written as blanks.
QByteArray oneLine(QByteArrayView text)
{
    // Each break is replaced, not removed, so the text keeps its length.
    QByteArray out = text.toByteArray();
    for (char& c : out) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}

// A number in a column that always shows a decimal separator.
QByteArray withSeparator(QByteArray text, char sep)
{
    if (!text.contains(sep))
        text.append(sep).append('0');
    return text;
}

QByteArray rowLine(const CDRow& row, char sep)
{
    QByteArray size = row.sizeText;
    // Zero means digits alone: with ',' as separator "650" becomes "650,0", while "12,5" gives 3
    // and is written as it is.
    if (FirstNonDigit(size) == 0)
        size.append(sep).append('0');
    QByteArray line;
    line.reserve(kTitleColumn + row.title.size() + 2);
    line += PadRight(row.id, kIdWidth);
    line += kColumnSeparator;
    line += PadRight(oneLine(row.cdName), kCDNameWidth);
    line += kColumnSeparator;
    line += PadLeft(size, kSizeWidth, ' ');
    line += kColumnSeparator;
    // The title comes last and unpadded, so its length shifts no other column.
    line += oneLine(row.title);
    return line;
}

// Gathers lines and hands them to the device in blocks of 64 KiB or more. Nothing is flushed on
// destruction, so the user must call flush() after the last line. The first failure sticks: later
// lines are dropped, which lets writeSavedCD ask for it once at the end.
class LineWriter {
public:
    explicit LineWriter(QIODevice& device) : m_device(device) {}
    bool failed() const { return m_failed; }
    void line(const QByteArray& text)
    {
        if (m_failed)
            return;
        m_buffer += text;
        m_buffer += kLineEnd;
        if (m_buffer.size() >= 64 * 1024)
            flush();
    }
    void flush()
    {
        if (!m_failed)
            m_failed = writeAll(m_device, m_buffer).has_value();
        m_buffer.clear();
    }

private:
    QIODevice& m_device;
    QByteArray m_buffer;
    bool m_failed = false;
};

} // namespace

std::optional<QString> writeSavedCD(QIODevice& device, const DesignedCD& cd, QByteArrayView client, QDate date,
                                    char sep)
{
    // Summed before the first line goes out, so a bad size text ends the save with the device
    // untouched.
    const SizeAmount total = SumSizes(cd.rows, sep);
    if (!total.ok())
        return notANumber(total.badText);

    LineWriter out(device);
    out.line(kSignature);
    out.line("Date (D/M/Y) = " + DateText(date));
    out.line("Client = " + trimBlanks(oneLine(client)));
    out.line("Label = " + trimBlanks(oneLine(cd.cdLabel)));
    out.line(PadRight("ID", kIdWidth) + kColumnSeparator + "CD Name" + kColumnSeparator + "Size(Mb)" +
             kColumnSeparator + "Title");
    for (const CDRow& row : cd.rows)
        out.line(rowLine(row, sep));
    out.line(kSeparatorLine);
    out.line(PadRight("Total", kTotalsLabelWidth) +
             PadLeft(withSeparator(decimalText(total.units, sep), sep), kSizeWidth));
    out.line(PadRight("Capacity", kTotalsLabelWidth) + PadLeft(wholeText(cd.cdCapacity) + sep + '0', kSizeWidth));
    out.line(kBanner);
    out.line(kStructureHeading);
    if (cd.tree.root()) {
        const std::vector<CDNode*> nodes = cd.tree.preorder();
        // A node's number is its place in pre-order. A parent comes before its children there, so
        // each line refers to a node already listed or to the root.
        QHash<const CDNode*, int> indexOf;
        indexOf.reserve(qsizetype(nodes.size()));
        for (int i = 0; i < int(nodes.size()); ++i)
            indexOf.insert(nodes[i], i);
        // The root is number 0 and gets no line, which makes line k describe node k. A root
        // holding A and C, with B inside A, gives A, B, C with the parents 0, 1, 0.
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            const CDNode* node = nodes[i];
            out.line(oneLine(node->id()) + '*' + oneLine(node->text) + '*' + wholeText(indexOf.value(node->parent())));
        }
    }
    out.flush();
    if (out.failed())
        return device.errorString().isEmpty() ? QStringLiteral("Write error") : device.errorString();
    return std::nullopt;
}

CapacityCheck checkCapacity(const DesignedCD& cd, char sep)
{
    CapacityCheck check;
    if (cd.rows.empty())
        return check;
    const SizeAmount total = SumSizes(cd.rows, sep);
    if (!total.ok()) {
        check.state = CapacityCheck::Invalid;
        check.message = notANumber(total.badText);
        return check;
    }
    qint64 free = 0;
    // The capacity is widened before the multiplication, so the product is formed in 64 bits. With
    // a capacity of 700 and titles of 702.5 Mb, free stands for -2.5 Mb and the message below
    // shows the amount as 2.5.
    if (qSubOverflow(qint64(cd.cdCapacity) * kUnitsPerMb, total.units, &free)) {
        check.state = CapacityCheck::Invalid;
        check.message = QStringLiteral("The sizes of the titles add up to more than can be counted");
        return check;
    }
    if (free < 0) {
        check.state = CapacityCheck::Over;
        check.message =
            QStringLiteral("Over = ") + QString::fromLatin1(decimalText(-free, sep)) + QStringLiteral(" Mb !!!");
    } else if (free > 0) {
        check.state = CapacityCheck::Free;
        check.message =
            QStringLiteral("Free = ") + QString::fromLatin1(decimalText(free, sep)) + QStringLiteral(" Mb !!!");
    } else {
        check.state = CapacityCheck::Exact;
    }
    return check;
}

QString saveFailedMessage()
{
    return QStringLiteral("You have no permission to save it to this location !!!");
}

SaveResult saveCD(DesignedCD& cd, QByteArrayView client, const QString& path, QDate date, char sep)
{
    SaveResult result;
    if (cd.rows.empty())
        return result;

    // The error box gets the same fixed text for each failure; the actual cause goes into detail.
    const auto fail = [&result](const QString& detail) {
        result.status = SaveResult::Failed;
        result.error = saveFailedMessage();
        result.detail = detail;
        return result;
    };

    // writeSavedCD takes the rows in their current order, so this sort decides the order in the
    // file. If it fails, the target file has not been touched yet.
    if (std::optional<QString> error = sortRows(cd, Comparison::CDName, sep))
        return fail(*error);

    // A failed write returns before the second sort, leaving the rows in CD name order.
    if (std::optional<QString> error =
            replaceFile(path, [&](QIODevice& file) { return writeSavedCD(file, cd, client, date, sep); }))
        return fail(*error);

    // Titles compare byte by byte, so this sort cannot fail.
    sortRows(cd, Comparison::Title, sep);
    result.status = SaveResult::Saved;
    return result;
}

} // namespace lorvo
