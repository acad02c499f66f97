#pragma once
// The Best Fill command: the search runs on a thread of its own so the
// windows stay responsive, a progress box with Cancel shows when it takes
// longer than a moment, and the titles found go to the current CD through the
// CD set's add routine (one undo step), on the GUI thread.
#include "core/cds/bestfill.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <atomic>
#include <functional>
#include <memory>

class QThread;
class QTimer;

namespace lorvo {

class CDSetWidget;
class Dialogs;

class BestFillRunner : public QObject {
    Q_OBJECT
public:
    // The search gives its best after this long.
    static constexpr int kTimeLimitMs = 3000;
    // The progress box shows after this long.
    static constexpr int kProgressAfterMs = 300;

    // `showStatus` puts a text in the window's status bar; `window` parents the progress box.
    BestFillRunner(CDSetWidget* cds, Dialogs& dialogs, std::function<void(const QString&)> showStatus, QWidget* window);
    // A search still running is cancelled and waited for.
    ~BestFillRunner() override;

    bool running() const { return m_thread != nullptr; }
    // Nothing while a search runs, and nothing for no titles.
    void start(const std::vector<CDRow>& selected);
    // The progress box while it shows (named "dlgBestFill"), else null.
    QProgressDialog* progress() const { return m_progress; }

signals:
    void runningChanged(bool running);
    // The search ended and what it found was added (or it was cancelled or dropped).
    void finished();

private:
    void showProgress();
    void apply();

    CDSetWidget* m_cds;
    Dialogs& m_dialogs;
    std::function<void(const QString&)> m_showStatus;
    QPointer<QWidget> m_window;
    QThread* m_thread = nullptr;
    QTimer* m_progressTimer = nullptr;
    QPointer<QProgressDialog> m_progress;
    std::atomic<bool> m_cancel{false};

    // What the search started from, to apply its result to the same CD.
    int m_cdIndex = -1;
    std::vector<CDRow> m_rowsBefore;
    qint32 m_capacityBefore = 0;
    FillCandidates m_candidates;
    FillResult m_result; // written by the thread, read after it finished
};

} // namespace lorvo
