#include "gui/main/session.h"

#include "core/catalogue/fileerror.h"
#include "gui/cds/cdjournal.h"
#include "gui/cds/cdsetwidget.h"
#include "gui/common/dialogs.h"
#include "gui/main/mainwindow.h"
#include "gui/savedcd/savedcdcommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStatusTipEvent>

namespace lorvo {

namespace {

void showStatus(TfrmMain& window, const QString& text)
{
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(&window, &tip);
}

QString restoreQuestion(const Journal& journal)
{
    const int cds = journal.usedCDs();
    const qsizetype titles = journal.titleCount();
    const QString when = QLocale().toString(journal.written.toLocalTime(), QLocale::ShortFormat);
    return QStringLiteral("The last session of the program ended unexpectedly.\n\n"
                          "Restore the %1 (%2) it was composing, as they stood at %3?")
        .arg(cds == 1 ? QStringLiteral("CD") : QStringLiteral("%1 CDs").arg(cds),
             titles == 1 ? QStringLiteral("1 title") : QStringLiteral("%1 titles").arg(titles), when);
}

// The newest journal left behind is offered; one that cannot be read is set
// aside with one message and the next is looked at.
void offerRestore(TfrmMain& window, CDJournal& journal, const QString& folder)
{
    Dialogs& dialogs = window.dialogs();
    std::vector<CDJournal::Orphan> orphans = CDJournal::orphans(folder);
    for (CDJournal::Orphan& orphan : orphans) {
        JournalRead read;
        try {
            read = readJournal(orphan.path());
        } catch (const FileError& failure) {
            read.fault = failure.description();
        }
        if (!read.journal) {
            const QString aside = orphan.setAside();
            dialogs.error(
                &window,
                QStringLiteral("The journal of a session that ended unexpectedly cannot be read: %1.").arg(read.fault),
                aside.isEmpty() ? QString()
                                : QStringLiteral("It was kept as %1.").arg(QDir::toNativeSeparators(aside)));
            continue;
        }
        if (read.journal->usedCDs() == 0) {
            // Nothing was composed: nothing to offer.
            orphan.dismiss();
            continue;
        }
        // Enter keeps the work: only an explicit No throws it away.
        if (dialogs.confirmYesByDefault(&window, restoreQuestion(*read.journal))) {
            for (const QString& message : journal.restore(*read.journal, window.catalogue())) {
                dialogs.beep();
                dialogs.error(&window, message);
            }
        }
        orphan.dismiss();
        return;
    }
}

} // namespace

void startSession(TfrmMain& window, CDJournal& journal, const QStringList& files)
{
    QObject::connect(&journal, &CDJournal::writeFailed, &window, [&window](const QString& reason) {
        showStatus(window, QStringLiteral("The journal of the CDs could not be written: %1").arg(reason));
    });
    offerRestore(window, journal, journal.folder());
    QString reason;
    if (!journal.start(&reason))
        showStatus(window, QStringLiteral("The CDs are not journaled: %1").arg(reason));
    if (!files.isEmpty())
        window.savedCDs()->openStartFiles(files);
}

void endSession(CDJournal& journal)
{
    journal.finish();
}

} // namespace lorvo
