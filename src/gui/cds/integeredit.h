#pragma once
// A single-line edit that takes only digits and backspace from the keyboard,
// reports every other typed character, and reads its text as a 32-bit integer.
// Keys that type a character, Ctrl with a letter included, stay with the box
// while it has the focus: they never run a window's shortcut.
#include <QLineEdit>

namespace lorvo {

class TIntegerEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE setValue)
public:
    explicit TIntegerEdit(QWidget* parent = nullptr);
    // The text as a decimal integer; 0 when empty, not an integer, or too large.
    int Value() const;
    // Replaces the text with the decimal form; no change signal when equal.
    void setValue(int value);

signals:
    // A typed character was refused (OnInputError).
    void inputError(QObject* sender);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};

} // namespace lorvo
