#pragma once
// Text that users type or paste into one-line fields ends up in files whose
// lines must stay whole: line breaks and other control characters go (a tab
// becomes a blank). A typing limit holds for typing and pasting only, so a
// longer text that the program itself puts into the field stays whole.
#include <QString>
#include <QValidator>

class QLineEdit;

namespace lorvo {

QString cleanTypedText(QString text);

class TypedTextValidator : public QValidator {
public:
    TypedTextValidator(QLineEdit* edit, int maxTyped);
    State validate(QString& input, int& pos) const override;

private:
    QLineEdit* m_edit;
    int m_maxTyped;
    QString m_shown; // the field's text before the change being validated
};

} // namespace lorvo
