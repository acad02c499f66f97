#pragma once
// Text put into an edit as a user puts it there: typed as one key event that
// carries it, or pasted from the clipboard with Ctrl+V.
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

namespace lorvo::test {

inline void typeOrPaste(QLineEdit* edit, const QString& text, bool pasted)
{
    edit->setFocus();
    if (pasted) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        return;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(edit, &press);
}

} // namespace lorvo::test
