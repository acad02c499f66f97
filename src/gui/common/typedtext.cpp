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
    : QValidator(edit), m_edit(edit), m_maxTyped(maxTyped), m_shown(edit->text())
{
    // A change is validated before the field announces it.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_shown = text; });
}

QValidator::State TypedTextValidator::validate(QString& input, int& pos) const
{
    // Text set by the program (the field is then not modified) is taken whole.
    if (!m_edit->isModified())
        return Acceptable;
    const QString clean = cleanTypedText(input);
    if (clean != input) {
        pos = std::min<int>(pos, clean.size());
        input = clean;
    }
    // Typing may not make the text longer than the limit; a longer text that
    // the program set may still be shortened or edited in place.
    if (input.size() > m_maxTyped && input.size() > m_shown.size()) {
        input = m_shown;
        pos = std::min<int>(pos, input.size());
    }
    return Acceptable;
}

} // namespace lorvo
