/*
 * Recovers the designed CDs from journals left behind by earlier runs, then keeps a journal for
 * the current one. offerRestore walks the orphans, sorting them into damaged, empty and usable,
 * and feeds at most one back through the same CDJournal object that startSession starts
 * afterwards. Failures stop nothing here: unreadable journals and restore messages go to dialogs,
 * while trouble with the program's own journal goes to the status line.
 */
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
#include <algorithm>
#include <optional>

namespace lorvo {

namespace {

void showStatus(TfrmMain& window, const QString& text)
{
    // sendEvent delivers before it returns, so an event on the stack is enough.
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(&window, &tip);
}

QString restoreQuestion(const Journal& journal)
{
    // One CD with 3 titles reads "the CD (3 titles)", two CDs with 1 title read "the 2 CDs (1
    // title)".
    const int cds = journal.usedCDs();
    const qsizetype titles = journal.titleCount();
    const QString when = QLocale().toString(journal.written.toLocalTime(), QLocale::ShortFormat);
    return QStringLiteral("The last session of the program ended unexpectedly.\n\n"
                          "Restore the %1 (%2) it was composing, as they stood at %3?")
        .arg(cds == 1 ? QStringLiteral("CD") : QStringLiteral("%1 CDs").arg(cds),
             titles == 1 ? QStringLiteral("1 title") : QStringLiteral("%1 titles").arg(titles), when);
}

// A journal that cannot be read is set aside; the user is told once, however
// many there are.
void reportDamaged(TfrmMain& window, const QStringList& faults, const QStringList& kept)
{
    if (faults.isEmpty())
        return;
    const auto keptAs = [](const QStringList& paths) {
        QStringList lines;
        for (const QString& path : paths)
            lines << QStringLiteral("It was kept as %1.").arg(QDir::toNativeSeparators(path));
        return lines.join(QLatin1Char('\n'));
    };
    if (faults.size() == 1) {
        window.dialogs().error(
            &window,
            QStringLiteral("The journal of a session that ended unexpectedly cannot be read: %1.").arg(faults.first()),
            keptAs(kept));
        return;
    }
    // With 13 kept files the detail names ten and ends in "... and 3 more." The message itself
    // counts faults, which can exceed the kept paths because setting a journal aside may yield no
    // path.
    constexpr qsizetype kNamed = 10;
    QString detail = keptAs(kept.first(std::min(kNamed, kept.size())));
    if (kept.size() > kNamed)
        detail += QStringLiteral("\n... and %1 more.").arg(kept.size() - kNamed);
    window.dialogs().error(
        &window,
        QStringLiteral("The journals of %1 sessions that ended unexpectedly cannot be read.").arg(faults.size()),
        detail);
}

// The newest journal left behind that holds work is offered; those that
// cannot be read are set aside.
void offerRestore(TfrmMain& window, CDJournal& journal)
{
    std::vector<CDJournal::Orphan> orphans = CDJournal::orphans(journal.folder());
    QStringList faults;
    QStringList kept;
    // Points into orphans, so that vector must stay unchanged until the final dismiss.
    CDJournal::Orphan* offered = nullptr;
    std::optional<Journal> offeredJournal;
    for (CDJournal::Orphan& orphan : orphans) {
        JournalRead read;
        try {
            read = readJournal(orphan.path());
        } catch (const FileError& failure) {
            read.fault = failure.description();
        }
        // A file that failed to open and one that failed to parse both arrive here with their
        // reason in fault.
        if (!read.journal) {
            faults << read.fault;
            if (const QString aside = orphan.setAside(); !aside.isEmpty())
                kept << aside;
            continue;
        }
        if (read.journal->usedCDs() == 0) {
            // Nothing was composed: nothing to offer.
            orphan.dismiss();
            continue;
        }
        // The search ends at the first journal with work; those after it are neither read,
        // dismissed nor set aside in this run.
        offered = &orphan;
        offeredJournal = std::move(read.journal);
        break;
    }
    reportDamaged(window, faults, kept);
    if (!offered)
        return;
    Dialogs& dialogs = window.dialogs();
    // Enter keeps the work: only an explicit No throws it away.
    if (dialogs.confirmYesByDefault(&window, restoreQuestion(*offeredJournal))) {
        for (const QString& message : journal.restore(*offeredJournal, window.catalogue())) {
            dialogs.beep();
            dialogs.error(&window, message);
        }
    }
    // Reached after Yes and No alike, even when restore returned messages, so the same journal is
    // not offered again. It comes after restore has returned, so the journal is not given up while
    // its CDs are still being put back.
    offered->dismiss();
}

} // namespace

void startSession(TfrmMain& window, CDJournal& journal, const QStringList& files)
{
    // Connected first, so that a write failure during the restore or the start is shown too.
    QObject::connect(&journal, &CDJournal::writeFailed, &window, [&window](const QString& reason) {
        showStatus(window, QStringLiteral("The journal of the CDs could not be written: %1").arg(reason));
    });
    offerRestore(window, journal);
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
