#include "gui/cds/integeredit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace lorvo {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(const QString& text)
{
    for (QChar c : text)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

// Keys that make a character message other than a digit: Enter, Escape, and
// Ctrl with a letter (the control characters of copy, cut, paste, undo...).
// AltGr arrives as Ctrl+Alt and types ordinary characters, so it is left out.
bool makesControlCharacter(const QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
        return true;
    const Qt::KeyboardModifiers mods = e->modifiers();
    return (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z;
}

} // namespace

TIntegerEdit::TIntegerEdit(QWidget* parent) : QLineEdit(parent) {}

int TIntegerEdit::Value() const
{
    bool ok = false;
    const int value = text().toInt(&ok, 10);
    return ok ? value : 0;
}

void TIntegerEdit::setValue(int value)
{
    const QString newText = QString::number(value);
    if (newText != text())
        setText(newText);
}

bool TIntegerEdit::event(QEvent* event)
{
    // Claimed before any shortcut sees it, the key comes to keyPressEvent,
    // which refuses it with the beep as any other non-digit.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (makesControlCharacter(key) || !key->text().isEmpty()) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TIntegerEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (makesControlCharacter(event)) {
        event->accept();
        emit inputError(this);
        return;
    }
    // Navigation and editing keys without a character of their own (arrows,
    // Home, End, Delete, function keys) keep their usual meaning.
    const QString typed = event->text();
    const bool specialKey = event->key() >= Qt::Key_Escape && event->key() != Qt::Key_unknown;
    if (specialKey || typed.isEmpty() || allDigits(typed)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    for (QChar c : typed)
        if (!isAsciiDigit(c))
            emit inputError(this);
}

void TIntegerEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Text composed by an input method is typed text too.
    const QString committed = event->commitString();
    if (allDigits(committed)) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    event->accept();
    for (QChar c : committed)
        if (!isAsciiDigit(c))
            emit inputError(this);
}

} // namespace lorvo
