/*
 * Drives a TIntegerEdit with simulated keys and checks its text, its integer value and its
 * signals. Typing is filtered key by key: ASCII digits and editing keys get through, and a refused
 * key emits inputError once and leaves the text alone. Text set from code bypasses that filter, so
 * Value() has to cope with anything and falls back to 0 when the text is no int. Every test makes
 * its own widget and needs no window, because the events are sent straight to it.
 */
#include "gui/cds/integeredit.h"

#include <QSignalSpy>
#include <QTest>

using lorvo::TIntegerEdit;

class TestIntegerEdit : public QObject {
    Q_OBJECT

private slots:
    void typingDigits();
    void refusedCharacters_data();
    void refusedCharacters();
    void backspaceAndNavigation();
    void valueRead_data();
    void valueRead();
    void valueWrite();
};

void TestIntegerEdit::typingDigits()
{
    TIntegerEdit edit;
    QSignalSpy changes(&edit, &QLineEdit::textChanged);
    QSignalSpy errors(&edit, &TIntegerEdit::inputError);
    QTest::keyClicks(&edit, "700");
    QCOMPARE(edit.text(), QStringLiteral("700"));
    QCOMPARE(edit.Value(), 700);
    // One change per key: "7", "70", "700".
    QCOMPARE(changes.count(), 3);
    QCOMPARE(errors.count(), 0);
}

void TestIntegerEdit::refusedCharacters_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << 0;
    QTest::newRow("plus") << int(Qt::Key_Plus) << "+" << 0;
    QTest::newRow("letter") << int(Qt::Key_A) << "a" << 0;
    QTest::newRow("blank") << int(Qt::Key_Space) << " " << 0;
    QTest::newRow("point") << int(Qt::Key_Period) << "." << 0;
    QTest::newRow("comma") << int(Qt::Key_Comma) << "," << 0;
    // Enter and Escape are refused like any other character and do not pass through silently.
    QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << 0;
    QTest::newRow("escape") << int(Qt::Key_Escape) << "\x1b" << 0;
    // U+0663 is a decimal digit to Unicode, so QChar::isDigit() would accept it; this row holds
    // the filter to 0 to 9.
    QTest::newRow("non-ascii digit") << int(Qt::Key_unknown) << QString(QChar(0x0663)) << 0;
    // The platform gives either the letter or its control character with Ctrl.
    QTest::newRow("ctrl+v as letter") << int(Qt::Key_V) << "v" << int(Qt::ControlModifier);
    QTest::newRow("ctrl+v as control") << int(Qt::Key_V) << "\x16" << int(Qt::ControlModifier);
    QTest::newRow("ctrl+c") << int(Qt::Key_C) << "\x03" << int(Qt::ControlModifier);
    QTest::newRow("ctrl+x") << int(Qt::Key_X) << "\x18" << int(Qt::ControlModifier);
    QTest::newRow("ctrl+z") << int(Qt::Key_Z) << "\x1a" << int(Qt::ControlModifier);
}

void TestIntegerEdit::refusedCharacters()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    TIntegerEdit edit;
    edit.setText("12");
    edit.selectAll(); // a cut or a paste would change the text
    // The spies are attached after setText(), so the change from preparing the field is not
    // counted.
    QSignalSpy changes(&edit, &QLineEdit::textChanged);
    QSignalSpy errors(&edit, &TIntegerEdit::inputError);
    // Key and text are passed separately, which allows pairs such as Ctrl with a control character
    // that keyClick() would not let the test choose.
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit.text(), QStringLiteral("12"));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).value<QObject*>(), &edit);
}

void TestIntegerEdit::backspaceAndNavigation()
{
    TIntegerEdit edit;
    QSignalSpy errors(&edit, &TIntegerEdit::inputError);
    QTest::keyClicks(&edit, "123");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("12"));
    // From "12", Home and Delete remove the 1. Right and Left then bring the cursor back before
    // the 2, so the typed 5 gives "52" and not "25".
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QCOMPARE(edit.text(), QStringLiteral("2"));
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClicks(&edit, "5");
    QCOMPARE(edit.text(), QStringLiteral("52"));
    QCOMPARE(errors.count(), 0);
}

void TestIntegerEdit::valueRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("digits") << "675" << 675;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // Above the int maximum of 2147483647 the result is 0, neither clamped nor wrapped.
    QTest::newRow("ten nines") << "9999999999" << 0;
    QTest::newRow("pasted letters") << "12ab" << 0;
    QTest::newRow("pasted decimal") << "1.5" << 0;
    // A minus sign cannot be typed, yet it is read correctly when the text was set from code.
    QTest::newRow("negative") << "-5" << -5;
}

void TestIntegerEdit::valueRead()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    TIntegerEdit edit;
    edit.setText(text); // as a paste would leave it
    QCOMPARE(edit.Value(), value);
}

void TestIntegerEdit::valueWrite()
{
    TIntegerEdit edit;
    QSignalSpy changes(&edit, &QLineEdit::textChanged);
    edit.setValue(675);
    QCOMPARE(edit.text(), QStringLiteral("675"));
    QCOMPARE(changes.count(), 1);
    // Writing the value already shown emits nothing, so code that reacts to textChanged by writing
    // back does not loop.
    edit.setValue(675);
    QCOMPARE(changes.count(), 1);
    edit.setValue(-20);
    QCOMPARE(edit.text(), QStringLiteral("-20"));
    QCOMPARE(changes.count(), 2);
}

QTEST_MAIN(TestIntegerEdit)
#include "tst_integeredit.moc"
