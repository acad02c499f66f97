/*
 * Puts the capacity figures into one line of text: used and total, a percentage where one makes
 * sense, then the excess or the free space.
 */
#include "models/capacitydescription.h"

#include "core/text/numbers.h"

#include <algorithm>

namespace lorvo {

QString capacityDescription(std::optional<qint64> usedUnits, qint64 capacityUnits, char sep)
{
    if (!usedUnits)
        return QStringLiteral("Used space unknown");
    const qint64 used = *usedUnits;
    QString text = QStringLiteral("%1 of %2 Mb used")
                       .arg(QString::fromLatin1(decimalText(used, sep)),
                            QString::fromLatin1(wholeText(capacityUnits / kUnitsPerMb)));
    // No percentage without a positive capacity, which also keeps the division from zero.
    if (capacityUnits > 0)
        text += QStringLiteral(" (%1%)").arg(qRound64(double(used) * 100.0 / double(capacityUnits)));
    // A negative capacity counts as no room, so whatever is used is then reported as over.
    const qint64 room = std::max<qint64>(capacityUnits, 0);
    if (used > room)
        text += QStringLiteral(", over capacity by %1 Mb").arg(QString::fromLatin1(decimalText(used - room, sep)));
    else
        text += QStringLiteral(", %1 Mb free").arg(QString::fromLatin1(decimalText(room - used, sep)));
    return text;
}

} // namespace lorvo
