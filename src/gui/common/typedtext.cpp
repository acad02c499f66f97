#include "gui/common/typedtext.h"

#include "core/text/codec.h"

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
    if (input.size() <= m_maxTyped || input.size() <= m_shown.size())
        return Acceptable;
    // The change inserted what lies between the parts it left as they were;
    // of that, only what fits within the limit is kept. A longer text that
    // the program set may still be shortened or edited in place, never lengthened.
    const qsizetype shorter = std::min(input.size(), m_shown.size());
    qsizetype head = 0;
    while (head < shorter && input[head] == m_shown[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && input[input.size() - 1 - tail] == m_shown[m_shown.size() - 1 - tail])
        ++tail;
    const qsizetype inserted = input.size() - head - tail;
    const qsizetype kept = std::clamp<qsizetype>(m_maxTyped - (input.size() - inserted), 0, inserted);
    input.remove(head + kept, inserted - kept);
    pos = int(head + kept);
    return Acceptable;
}

SearchTextValidator::SearchTextValidator(QObject* parent, bool upperCase, std::function<void()> refused)
    : QValidator(parent), m_upperCase(upperCase), m_refused(std::move(refused))
{
}

QValidator::State SearchTextValidator::validate(QString& input, int& pos) const
{
    bool refused = false;
    qsizetype out = 0;
    const qsizetype cursor = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        if (!isInCodePage(c)) {
            refused = true;
            if (i < cursor)
                --pos;
            continue;
        }
        input[out++] = m_upperCase ? upperInCodePage(c) : c;
    }
    input.truncate(out);
    if (refused && m_refused)
        m_refused();
    return Acceptable;
}

} // namespace lorvo
