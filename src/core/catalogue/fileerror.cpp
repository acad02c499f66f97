/*
 * Builds the text shown for a FileError, leaving out an empty system description.
 */
#include "core/catalogue/fileerror.h"

#include <QDir>

namespace lorvo {

QString FileError::message() const
{
    const QString verb = m_operation == Operation::Read ? QStringLiteral("read") : QStringLiteral("open");
    // Both values go in at once, so a "%2" inside the file name stays literal.
    QString text = QStringLiteral("Cannot %1 file \"%2\".").arg(verb, QDir::toNativeSeparators(m_fileName));
    if (!m_description.isEmpty())
        text += QLatin1Char(' ') + m_description;
    return text;
}

} // namespace lorvo
