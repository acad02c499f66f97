#pragma once
// Text that users type or paste into one-line fields ends up in files whose
// lines must stay whole: line breaks and other control characters go (a tab
// becomes a blank). A typing limit holds for typing and pasting only, so a
// longer text that the program itself puts into the field stays whole.
#include <QString>
#include <QValidator>
#include <functional>

class QLineEdit;

namespace lorvo {

QString cleanTypedText(QString text);

// A field with a typing limit: a paste that would pass it is cut to fit.
class TypedTextValidator : public QValidator {
public:
    TypedTextValidator(QLineEdit* edit, int maxTyped);
    State validate(QString& input, int& pos) const override;

private:
    QLineEdit* m_edit;
    int m_maxTyped;
    QString m_shown; // the field's text before the change being validated
};

// A search box over the catalogue's 8-bit text: a character the code page
// lacks occurs in no title, so it is refused (typed or pasted; the rest of a
// paste stays) and `refused` is called once per refused change. With
// upperCase, letters become their capitals within the code page.
class SearchTextValidator : public QValidator {
public:
    SearchTextValidator(QObject* parent, bool upperCase, std::function<void()> refused);
    State validate(QString& input, int& pos) const override;

private:
    bool m_upperCase;
    std::function<void()> m_refused;
};

} // namespace lorvo
