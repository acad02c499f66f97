#include "gui/common/dialogs.h"

#include "core/catalogue/fileerror.h"
#include "platform/system.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <memory>

namespace lorvo {

void Dialogs::fileError(QWidget* parent, const FileError& failure)
{
    error(parent, failure.message());
}

void Dialogs::about(QWidget* parent, const QString& title, const QString& text, const QString& homepage)
{
    information(parent, title, text + QLatin1Char('\n') + homepage);
}

namespace {

// A pattern that matches whatever the case of its letters: "*.lrv" -> "*.[lL][rR][vV]".
QString anyCasePattern(const QString& pattern)
{
    if (fileDialogsIgnoreCase())
        return pattern;
    QString out;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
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

QString proposedSavePath(const QString& cdFileName, const QString& label)
{
    // Characters that some system refuses in a file name become "_".
    static const QString refused = QStringLiteral("<>:\"/\\|?*");
    QString name;
    for (const QChar c : label)
        name += (c.unicode() < 0x20 || c.unicode() == 0x7f || refused.contains(c)) ? QChar(u'_') : c;
    // Windows drops trailing dots and blanks; blanks at either end only confuse.
    name = name.trimmed();
    while (!name.isEmpty() && (name.back() == u'.' || name.back().isSpace()))
        name.chop(1);
    if (!name.isEmpty())
        name += QStringLiteral(".lrv");
    if (cdFileName.isEmpty())
        return name;
    // A folder alone ends with "/".
    const QString folder = QFileInfo(cdFileName).absolutePath();
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

namespace {

const QString kLastFolderKey = QStringLiteral("lastFolder");

void messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                const QString& detail = QString())
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setInformativeText(detail);
    box.exec();
}

std::unique_ptr<QSettings> openSettings(const QString& file)
{
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    // A plain file on every system, never the Windows registry.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Lorvo"),
                                       QString::fromLatin1(kAppTitle));
}

} // namespace

RealDialogs::RealDialogs(QString settingsFile) : m_settingsFile(std::move(settingsFile)) {}

QString RealDialogs::startFolder() const
{
    const QString last = openSettings(m_settingsFile)->value(kLastFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void RealDialogs::fileUsed(const QString& path)
{
    // Only a convenience: a settings file that cannot be written changes nothing else.
    openSettings(m_settingsFile)->setValue(kLastFolderKey, QFileInfo(path).absolutePath());
}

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

void RealDialogs::about(QWidget* parent, const QString& title, const QString& text, const QString& homepage)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    // The link is the only markup; the address itself is escaped like any text.
    const QString escaped = homepage.toHtmlEscaped();
    box.setInformativeText(QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped));
    // The link opens in the browser, from the mouse and from the keyboard.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        label->setOpenExternalLinks(true);
    }
    QPushButton* aboutQt = box.addButton(QStringLiteral("About Qt"), QMessageBox::HelpRole);
    aboutQt->setObjectName(QStringLiteral("btnAboutQt"));
    // Shows Qt's box on top of this one instead of closing it.
    aboutQt->disconnect();
    QObject::connect(aboutQt, &QPushButton::clicked, &box, [&box] { QMessageBox::aboutQt(&box); });
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

bool RealDialogs::confirm(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kAppTitle), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool RealDialogs::confirmYesByDefault(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kAppTitle), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::Yes);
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
    QFileDialog dialog(parent, title, startFolder(), toQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The description already names the files; the any-case patterns only clutter it.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString RealDialogs::saveFile(QWidget* parent, const QString& title, const QString& filter,
                              const QString& defaultSuffix, const QString& proposedName)
{
    const QString proposal = QDir::fromNativeSeparators(proposedName);
    const qsizetype slash = proposal.lastIndexOf(u'/');
    QString folder = slash < 0 ? QString() : proposal.left(std::max<qsizetype>(slash, 1));
    const QString name = proposal.mid(slash + 1);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = startFolder();

    QFileDialog dialog(parent, title, folder, toQtFilter(filter));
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
    if (!name.isEmpty())
        dialog.selectFile(name);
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
