#include "gui/common/typedtext.h"

#include <QLineEdit>

namespace lorvo {

QString cleanTypedText(QString text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (c == u'\t')
            out += u' ';
        else if (c.category() != QChar::Other_Control)
            out += c;
    }
    return out;
}

TypedTextValidator::TypedTextValidator(QLineEdit* edit, int maxTyped)
    : QValidator(edit), m_edit(edit), m_maxTyped(maxTyped)
{
}

QValidator::State TypedTextValidator::validate(QString& input, int& pos) const
{
    const QString clean = cleanTypedText(input);
    if (clean.size() != input.size()) {
        pos = std::min<int>(pos, clean.size());
        input = clean;
    }
    // Typing may not make the text longer than the limit; a longer text that
    // the program set may still be shortened or edited in place.
    if (input.size() > m_maxTyped && input.size() > m_edit->text().size())
        return Invalid;
    return Acceptable;
}

} // namespace lorvo
