/*
 * Runs one search at a time for a set of titles to add to the current CD. start() records the CD's
 * rows and capacity and hands copied sizes to a worker thread; the thread's finished signal brings
 * apply() back on the GUI thread, which adds the titles only if the CD still matches that record.
 * A non-null m_thread is the one mark of a running search, set in start() and cleared in apply().
 * While the worker runs, the two threads share just the atomic cancel flag.
 */
#include "gui/cds/bestfillrunner.h"

#include "core/text/numbers.h"
#include "gui/cds/cdsetwidget.h"
#include "gui/common/dialogs.h"
#include "models/cdset.h"

#include <QProgressDialog>
#include <QThread>
#include <QTimer>

namespace lorvo {

BestFillRunner::BestFillRunner(CDSetWidget* cds, Dialogs& dialogs, std::function<void(const QString&)> showStatus,
                               QWidget* window)
    : QObject(cds), m_cds(cds), m_dialogs(dialogs), m_showStatus(std::move(showStatus)), m_window(window)
{
    m_progressTimer = new QTimer(this);
    m_progressTimer->setSingleShot(true);
    m_progressTimer->setInterval(kProgressAfterMs);
    connect(m_progressTimer, &QTimer::timeout, this, &BestFillRunner::showProgress);
}

BestFillRunner::~BestFillRunner()
{
    // The worker writes m_result through this object, so it must have ended before the members go.
    // A queued call of apply() is dropped along with its receiver.
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
    // A QPointer: when the window has already deleted the box as its child, this is null and the
    // delete does nothing.
    delete m_progress;
}

void BestFillRunner::start(const std::vector<CDRow>& selected)
{
    // A second start would reset m_result and m_cancel under the running worker.
    if (m_thread || selected.empty())
        return;
    const int index = m_cds->currentIndex();
    const SizeAmount free = m_cds->cdSet().freeSpace(index);
    if (!free.ok()) {
        m_dialogs.beep();
        m_dialogs.error(m_window, free.message());
        return;
    }
    const DesignedCD& cd = m_cds->cd(index);
    m_cdIndex = index;
    // A copy, since cd refers to the live CD, which the user may go on editing during the search.
    m_rowsBefore = cd.rows;
    m_capacityBefore = cd.cdCapacity;
    m_candidates = fillCandidates(selected, cd.rows, m_cds->cdSet().decimalSeparator());
    m_result = FillResult();
    // Cleared before the thread starts, or a cancel from the previous search would end this one
    // too.
    m_cancel = false;

    FillLimits limits;
    // The time counts from here, so the thread's own start-up is part of it.
    limits.deadline = QDeadlineTimer(kTimeLimitMs);
    limits.cancel = &m_cancel;
    // The thread reads its own copy of the sizes and writes only m_result,
    // which the GUI thread reads after the thread has finished.
    m_thread = QThread::create(
        [this, sizes = m_candidates.sizes, units = free.units, limits] { m_result = BestFill(sizes, units, limits); });
    // Connected before the thread starts, so that even a very short search is not missed.
    connect(m_thread, &QThread::finished, this, &BestFillRunner::apply);
    m_progressTimer->start();
    emit runningChanged(true);
    m_thread->start();
}

void BestFillRunner::showProgress()
{
    if (!m_thread || m_progress)
        return;
    // A minimum and maximum both 0 give a busy bar, as the search reports no progress.
    m_progress =
        new QProgressDialog(QStringLiteral("Looking for the best fill..."), QStringLiteral("Cancel"), 0, 0, m_window);
    m_progress->setObjectName(QStringLiteral("dlgBestFill"));
    m_progress->setWindowTitle(QString::fromLatin1(kAppTitle));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // This only raises the flag; the box and the thread are still cleared away in apply(), once
    // the worker has returned.
    connect(m_progress, &QProgressDialog::canceled, this, [this] { m_cancel = true; });
    m_progress->show();
}

void BestFillRunner::apply()
{
    // A search that ends before the timer fires never shows a box.
    m_progressTimer->stop();
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    m_thread->deleteLater();
    // Cleared before the signal, so that listeners asking running() already get false, and may
    // start anew.
    m_thread = nullptr;
    emit runningChanged(false);

    const char sep = m_cds->cdSet().decimalSeparator();
    const DesignedCD& cd = m_cds->cd(m_cdIndex);
    if (m_result.cancelled) {
        m_showStatus(QStringLiteral("Best Fill cancelled"));
    } else if (m_cds->currentIndex() != m_cdIndex || cd.rows != m_rowsBefore || cd.cdCapacity != m_capacityBefore) {
        // What was found fits the CD as it was, not as it is now.
        m_showStatus(QStringLiteral("Best Fill dropped: the CD changed meanwhile"));
    } else if (m_result.chosen.empty()) {
        m_showStatus(QStringLiteral("Best Fill: none of the selected titles fits"));
    } else {
        std::vector<CDRow> rows;
        // The chosen numbers index the candidates, not the selection that was passed to start().
        for (int i : m_result.chosen)
            rows.push_back(m_candidates.rows[size_t(i)]);
        m_cds->addTitles(rows, AddTarget::Keep); // all into the selected directory, as one step
        QString text = QStringLiteral("Best Fill added %1 %2, %3 Mb")
                           .arg(rows.size())
                           .arg(rows.size() == 1 ? QStringLiteral("title") : QStringLiteral("titles"))
                           .arg(QString::fromLatin1(decimalText(m_result.total, sep)));
        if (!m_result.proven)
            text += QStringLiteral("; may not be the best");
        m_showStatus(text);
    }
    m_candidates = FillCandidates();
    m_rowsBefore.clear();
    emit finished();
}

} // namespace lorvo
