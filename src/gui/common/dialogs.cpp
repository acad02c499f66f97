#include "gui/common/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

namespace lorvo {

namespace {

// A pattern that matches whatever the case of its letters: "*.lrv" -> "*.[lL][rR][vV]".
QString anyCasePattern(const QString& pattern)
{
#ifdef Q_OS_WIN
    // Windows matches names without regard to case, and its native dialog
    // knows no bracket classes.
    return pattern;
#else
    QString out;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
#endif
}

} // namespace

// The program writes its filters as "description|pattern[;pattern]" pairs, one
// pair after another. Qt wants "description (patterns)" lines.
QString toQtFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList lines;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << anyCasePattern(p.trimmed());
        lines << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return lines.join(QStringLiteral(";;"));
}

namespace {

void messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                const QString& detail = QString())
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setInformativeText(detail);
    box.exec();
}

} // namespace

void RealDialogs::beep()
{
    QApplication::beep();
}

void RealDialogs::error(QWidget* parent, const QString& text, const QString& detail)
{
    messageBox(parent, QMessageBox::Critical, QString::fromLatin1(kAppTitle), text, detail);
}

void RealDialogs::warning(QWidget* parent, const QString& text)
{
    messageBox(parent, QMessageBox::Warning, QString::fromLatin1(kAppTitle), text);
}

void RealDialogs::information(QWidget* parent, const QString& title, const QString& text)
{
    messageBox(parent, QMessageBox::Information, title, text);
}

bool RealDialogs::confirm(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kAppTitle), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> RealDialogs::input(QWidget* parent, const QString& caption, const QString& prompt,
                                          const QString& initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString RealDialogs::openFile(QWidget* parent, const QString& title, const QString& filter)
{
    QFileDialog dialog(parent, title, QString(), toQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The description already names the files; the any-case patterns only clutter it.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString RealDialogs::saveFile(QWidget* parent, const QString& title, const QString& filter,
                              const QString& defaultSuffix)
{
    QFileDialog dialog(parent, title, QString(), toQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    // QFileDialog appends the suffix to a name typed without one and, since
    // DontConfirmOverwrite is off, asks before replacing an existing file.
    QString suffix = defaultSuffix;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().constFirst();
    // Native dialogs may ignore the default suffix; add it here in that case,
    // and ask before replacing, as the dialog could not.
    if (!suffix.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + suffix;
        if (QFileInfo::exists(path) &&
            !confirm(parent,
                     QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName())))
            return {};
    }
    return path;
}

} // namespace lorvo
