#include "gui/savedcd/savedcdcommands.h"

#include "core/catalogue/catalogue.h"
#include "core/savedcd/savedcdreader.h"
#include "core/savedcd/savedcdwriter.h"
#include "core/text/codec.h"
#include "gui/cds/cdsetwidget.h"
#include "gui/common/busycursor.h"
#include "gui/common/dialogs.h"

#include <QDir>
#include <algorithm>

namespace lorvo {

namespace {

const QString kSaveTitle = QStringLiteral("Save CD");
const QString kOpenTitle = QStringLiteral("Open CD");
const QString kDefaultSuffix = QStringLiteral("lrv");
const QString kSavedCDExtension = QStringLiteral(".LRV");

// Only a..z are turned into capitals, so no other letter can come to match.
QString asciiUpper(QString text)
{
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

} // namespace

SavedCDCommands::SavedCDCommands(CDSetWidget& cds, Dialogs& dialogs, const Catalogue& catalogue,
                                 std::function<QDate()> clock, char decimalSeparator, QObject* parent)
    : QObject(parent), m_cds(cds), m_dialogs(dialogs), m_catalogue(catalogue), m_clock(std::move(clock)),
      m_sep(decimalSeparator)
{
}

QString SavedCDCommands::fileFilter()
{
    return QStringLiteral("Saved CD (*.LRV)|*.lrv");
}

QString SavedCDCommands::extensionOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    for (qsizetype i = dot + 1; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c == u'/' || c == u'\\' || c == u':')
            return {};
    }
    return path.mid(dot);
}

// ---------------------------------------------------------------- save

void SavedCDCommands::save()
{
    const QString written = saveCD(m_cds.currentIndex());
    if (!written.isEmpty())
        m_cds.showFileName(written);
}

void SavedCDCommands::saveAll()
{
    // The status bar is left as it is.
    for (int index = 0; index < CDSetWidget::kCDCount; ++index)
        saveCD(index);
}

QString SavedCDCommands::saveCD(int index)
{
    QWidget* parent = m_cds.window();
    const DesignedCD& cd = m_cds.cd(index);

    const CapacityCheck check = checkCapacity(cd, m_sep);
    switch (check.state) {
    case CapacityCheck::NoRows:
        return {};
    case CapacityCheck::Invalid:
        // The file would carry a size nobody can read back: nothing is written.
        m_dialogs.error(parent, check.message);
        return {};
    case CapacityCheck::Over:
    case CapacityCheck::Free:
        m_dialogs.beep();
        m_dialogs.warning(parent, check.message);
        break;
    case CapacityCheck::Exact:
        break;
    }

    QString path = cd.cdFileName;
    if (path.isEmpty()) {
        path = m_dialogs.saveFile(parent, kSaveTitle, fileFilter(), kDefaultSuffix,
                                  proposedSavePath(cd.cdFileName, fromAnsi(cd.cdLabel)));
        if (path.isEmpty())
            return {};
    }

    const SaveResult result = [&] {
        const BusyCursor busy;
        return m_cds.saveCD(index, path, m_clock());
    }();
    if (!result.ok()) {
        m_dialogs.error(parent, result.error, result.detail);
        return {};
    }
    m_dialogs.fileUsed(path);
    return path;
}

// ---------------------------------------------------------------- open

void SavedCDCommands::open()
{
    const int index = m_cds.currentIndex();
    const QString path = m_dialogs.openFile(m_cds.window(), kOpenTitle, fileFilter());
    if (path.isEmpty()) {
        // The CD no longer stands for a file: the next Save asks for a name.
        m_cds.forgetFileName(index);
        return;
    }
    if (openFile(path))
        m_dialogs.fileUsed(path);
}

bool SavedCDCommands::openFile(const QString& path)
{
    return load(path, Naming::Silent);
}

bool SavedCDCommands::load(const QString& path, Naming naming)
{
    QWidget* parent = m_cds.window();
    const int index = m_cds.currentIndex();
    // Among several files the boxes say which one they are about.
    const QString which = naming == Naming::NameTheFile ? QDir::toNativeSeparators(path) : QString();

    // Read and check the whole file before the CD is touched. The busy
    // cursor is back before any box below.
    const OpenResult result = [&] {
        const BusyCursor busy;
        return readSavedCD(path, m_catalogue, m_sep);
    }();
    switch (result.status) {
    case OpenResult::WrongFormat:
        m_dialogs.beep();
        m_dialogs.error(parent, wrongFormatMessage(), which);
        m_cds.forgetFileName(index);
        return false;
    case OpenResult::Error:
        // The error names the file already.
        m_dialogs.error(parent, result.error);
        return false;
    case OpenResult::Loaded:
        break;
    }

    // The CD is shown loaded before the messages below, whose event loop repaints the views.
    {
        const BusyCursor busy;
        m_cds.loadCD(index, result.cd, path);
    }
    for (const QByteArray& message : result.cd.messages()) {
        m_dialogs.beep();
        m_dialogs.error(parent, fromAnsi(message), which);
    }
    return true;
}

bool SavedCDCommands::isSavedCDName(const QString& path)
{
    return asciiUpper(extensionOf(path)) == kSavedCDExtension;
}

void SavedCDCommands::filesDropped(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    const QString& first = paths.first();
    if (!isSavedCDName(first))
        return;
    m_droppedFile = first;
    openFile(first);
}

void SavedCDCommands::openStartFiles(const QStringList& paths)
{
    // Each file that loads takes the next CD; one that does not leaves it free
    // for the next file.
    int next = 0;
    QStringList left;
    for (const QString& path : paths) {
        // As on a drop, what is no saved CD by name is passed over.
        if (!isSavedCDName(path))
            continue;
        if (next == CDSetWidget::kCDCount) {
            left << QDir::toNativeSeparators(path);
            continue;
        }
        m_cds.setCurrentIndex(next);
        if (load(path, Naming::NameTheFile))
            ++next;
    }
    m_cds.setCurrentIndex(0);
    if (!left.isEmpty()) {
        m_dialogs.error(m_cds.window(), QStringLiteral("There are three designed CDs; these files were not opened:\n%1")
                                            .arg(left.join(QLatin1Char('\n'))));
    }
}

} // namespace lorvo
