#include "gui/savedcd/savedcdcommands.h"

#include "core/catalogue/catalogue.h"
#include "core/savedcd/savedcdreader.h"
#include "core/savedcd/savedcdwriter.h"
#include "core/text/codec.h"
#include "gui/cds/cdsetcontroller.h"
#include "gui/common/dialogs.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTreeView>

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

SavedCDCommands::SavedCDCommands(CDSetController& cds, Dialogs& dialogs, const Catalogue& catalogue,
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
    const int index = m_cds.currentIndex();
    const QString written = saveCD(index);
    if (written.isEmpty())
        return;
    if (QLabel* panel = m_cds.widgets().statusFilePanel)
        panel->setText(written);
}

void SavedCDCommands::saveAll()
{
    for (int index = 0; index < CDSetController::kCDCount; ++index)
        saveCD(index);
}

QString SavedCDCommands::saveCD(int index)
{
    const CDSetWidgets& w = m_cds.widgets();
    DesignedCD& cd = m_cds.cd(index);

    const CapacityCheck check = checkCapacity(cd, m_sep);
    switch (check.state) {
    case CapacityCheck::NoRows:
        return {};
    case CapacityCheck::Invalid:
        // The file would carry a size nobody can read back: nothing is written.
        m_dialogs.error(w.window, check.message);
        return {};
    case CapacityCheck::Over:
    case CapacityCheck::Free:
        m_dialogs.beep();
        m_dialogs.warning(w.window, check.message);
        break;
    case CapacityCheck::Exact:
        break;
    }

    QString path = cd.cdFileName;
    if (path.isEmpty()) {
        path = m_dialogs.saveFile(w.window, kSaveTitle, fileFilter(), kDefaultSuffix,
                                  proposedSavePath(cd.cdFileName, fromAnsi(cd.cdLabel)));
        if (path.isEmpty())
            return {};
    }

    // The save sorts the rows twice; the selection should stay on the same titles.
    QSet<QByteArray> selectedIds;
    for (int row : m_cds.selectedRows(index))
        selectedIds.insert(cd.rows[size_t(row)].id);

    const QByteArray client = toAnsi(w.efClient ? w.efClient->text() : QString());
    const SaveResult result = lorvo::saveCD(cd, client, path, m_clock(), m_sep);
    if (result.ok())
        cd.cdFileName = path;

    // Save All never changes the status bar; Save sets it itself on success.
    refresh(index, true);
    std::vector<int> rows;
    for (size_t r = 0; r < cd.rows.size(); ++r) {
        if (selectedIds.contains(cd.rows[r].id))
            rows.push_back(int(r));
    }
    m_cds.selectRows(index, rows);

    if (!result.ok()) {
        m_dialogs.error(w.window, result.error);
        return {};
    }
    return path;
}

void SavedCDCommands::refresh(int index, bool keepStatus)
{
    QLabel* panel = m_cds.widgets().statusFilePanel;
    const QString shown = panel ? panel->text() : QString();
    m_cds.refreshCD(index);
    if (keepStatus && panel)
        panel->setText(shown);
}

// ---------------------------------------------------------------- open

void SavedCDCommands::open()
{
    const int index = m_cds.currentIndex();
    const QString path = m_dialogs.openFile(m_cds.widgets().window, kOpenTitle, fileFilter());
    if (path.isEmpty()) {
        // The CD no longer stands for a file: the next Save asks for a name.
        m_cds.cd(index).cdFileName.clear();
        return;
    }
    openFile(path);
}

bool SavedCDCommands::openFile(const QString& path)
{
    const CDSetWidgets& w = m_cds.widgets();
    const int index = m_cds.currentIndex();
    DesignedCD& cd = m_cds.cd(index);

    // Read and check the whole file before the CD is touched.
    const OpenResult result = readSavedCD(path, m_catalogue, m_sep);
    switch (result.status) {
    case OpenResult::WrongFormat:
        m_dialogs.beep();
        m_dialogs.error(w.window, wrongFormatMessage());
        cd.cdFileName.clear();
        return false;
    case OpenResult::Error:
        m_dialogs.error(w.window, result.error);
        return false;
    case OpenResult::Loaded:
        break;
    }

    // The views' selections point at rows and nodes that the load replaces;
    // they must be dropped before the old tree is released.
    w.lists[size_t(index)]->selectionModel()->clear();
    w.trees[size_t(index)]->selectionModel()->clear();
    applyLoadedCD(cd, result.cd, m_sep);
    cd.cdFileName = path;
    if (w.efClient)
        w.efClient->setText(fromAnsi(result.cd.client));
    // Shows the label (field, tab, root), the capacity, the free space and the
    // file name. Done before the messages below, whose event loop repaints the views.
    refresh(index, false);

    for (const QByteArray& message : result.cd.messages()) {
        m_dialogs.beep();
        m_dialogs.error(w.window, fromAnsi(message));
    }
    return true;
}

void SavedCDCommands::filesDropped(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    const QString& first = paths.first();
    if (asciiUpper(extensionOf(first)) != kSavedCDExtension)
        return;
    m_droppedFile = first;
    openFile(first);
}

} // namespace lorvo
