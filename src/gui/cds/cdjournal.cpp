/*
 * Carries the state of the CDs from the window's thread to a file through one writer thread, and
 * brings such files back after an abnormal end. A change starts a timer, whose end takes a
 * snapshot, turns it into bytes and leaves them in m_pending under the mutex; the writer picks
 * them up and posts the outcome back as a signal. start() must succeed before changes are taken
 * up, and finish() undoes it. For leftover journals, holding the lock file beside each one decides
 * who may touch it.
 */
#include "gui/cds/cdjournal.h"

#include "core/catalogue/catalogue.h"
#include "core/catalogue/filewrite.h"
#include "core/text/codec.h"
#include "gui/cds/cdsetwidget.h"
#include "models/cdset.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUndoStack>
#include <algorithm>
#include <atomic>
#include <chrono>

namespace lorvo {

namespace {

const QString kJournalSuffix = QStringLiteral(".journal");
const QString kLockSuffix = QStringLiteral(".lock");

// Atomic because it is set from outside while the writer thread reads it.
std::atomic<int> s_writePauseMs{0};

// Expects a path that ends in the journal suffix, which is cut off unchecked:
// session-12-34.journal gives session-12-34.lock.
QString lockPathOf(const QString& journal)
{
    return journal.left(journal.size() - kJournalSuffix.size()) + kLockSuffix;
}

// A lock held for the program's whole run: never taken for stale by its age,
// only when its process is gone.
std::unique_ptr<QLockFile> lifetimeLock(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock;
}

std::optional<QString> writePaused(const QString& path, const QByteArray& bytes)
{
    // Half the journal goes to the temporary file, then the pause, then the
    // rest: an end inside the pause must leave the previous journal whole.
    const int pause = s_writePauseMs.load();
    if (pause <= 0)
        return writeJournal(path, bytes);
    // An odd size leaves the extra byte to the second part: 5 bytes go as 2 and then 3.
    const qsizetype half = bytes.size() / 2;
    return replaceFile(path, [&](QIODevice& file) -> std::optional<QString> {
        if (std::optional<QString> error = writeAll(file, QByteArrayView(bytes).first(half)))
            return error;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        return writeAll(file, QByteArrayView(bytes).sliced(half));
    });
}

} // namespace

CDJournal::CDJournal(CDSetWidget& cds, QString folder, QObject* parent)
    : QObject(parent), m_cds(cds), m_folder(std::move(folder))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kCoalesceMs);
    connect(&m_timer, &QTimer::timeout, this, &CDJournal::writeNow);
}

CDJournal::~CDJournal()
{
    // A std::thread destroyed while joinable ends the program, and the writer still uses the mutex
    // and the condition until it is joined.
    stopWriter();
}

QString CDJournal::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/journals");
}

void CDJournal::setWritePauseForTests(int milliseconds)
{
    s_writePauseMs.store(milliseconds);
}

bool CDJournal::start(QString* reason)
{
    if (m_started)
        return true;
    if (!QDir().mkpath(m_folder)) {
        if (reason)
            *reason = QStringLiteral("The folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    // A name no other program of this machine takes: its process and the moment.
    const QString base = QDir(m_folder).filePath(QStringLiteral("session-%1-%2")
                                                     .arg(QCoreApplication::applicationPid())
                                                     .arg(QDateTime::currentMSecsSinceEpoch()));
    m_lock = lifetimeLock(base + kLockSuffix);
    // Does not wait: with a name of its own, a lock that cannot be had at once points to an
    // unusable folder.
    if (!m_lock->tryLock(0)) {
        if (reason)
            *reason = QStringLiteral("The lock \"%1\" cannot be taken.").arg(QDir::toNativeSeparators(base));
        m_lock.reset();
        return false;
    }
    // Set before the thread starts, because the writer reads m_path without the mutex.
    m_path = base + kJournalSuffix;
    m_started = true;
    m_writer = std::thread([this] { writerLoop(); });

    const CDSet& set = m_cds.cdSet();
    connect(&set, &CDSet::contentChanged, this, &CDJournal::changed);
    connect(&set, &CDSet::labelChanged, this, &CDJournal::changed);
    connect(&set, &CDSet::capacityChanged, this, &CDJournal::changed);
    connect(&set, &CDSet::fileNameChanged, this, &CDJournal::changed);
    connect(&set, &CDSet::clientChanged, this, &CDJournal::changed);
    connect(&set, &CDSet::viewModeChanged, this, &CDJournal::changed);
    for (int i = 0; i < CDSetWidget::kCDCount; ++i) {
        // Every edit of a CD, and each undo and redo, moves its history;
        // a Save or Open makes it clean.
        QUndoStack* history = m_cds.historyOf(i);
        connect(history, &QUndoStack::indexChanged, this, &CDJournal::changed);
        connect(history, &QUndoStack::cleanChanged, this, &CDJournal::changed);
    }
    // The first journal is written at once, without waiting for a change, so there is a file from
    // the outset.
    writeNow();
    return true;
}

void CDJournal::changed()
{
    // A running timer is not restarted, so steady editing cannot put the write off: changes at 0,
    // 100 and 200 ms all go into the write at 250 ms.
    if (m_started && !m_timer.isActive())
        m_timer.start();
}

// Reads the CD set and the undo histories without a lock, so it must run on the window's thread;
// the writer gets only the finished bytes.
Journal CDJournal::snapshot() const
{
    Journal journal;
    journal.written = QDateTime::currentDateTimeUtc();
    // Cuts the time to whole seconds: 12:30:45.678 becomes 12:30:45.
    journal.written.setTime(
        QTime(journal.written.time().hour(), journal.written.time().minute(), journal.written.time().second()));
    const CDSet& set = m_cds.cdSet();
    for (int i = 0; i < CDSetWidget::kCDCount; ++i) {
        JournaledCD& cd = journal.cds[size_t(i)];
        cd.state = set.state(i);
        cd.client = set.client();
        // Whether a CD has unsaved work is taken from its undo history, not from comparing its
        // content.
        cd.modified = !m_cds.historyOf(i)->isClean();
        cd.view = set.viewMode();
        cd.comparison = set.cd(i).comparison;
    }
    return journal;
}

void CDJournal::writeNow()
{
    if (!m_started)
        return;
    QByteArray bytes = journalBytes(snapshot());
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        // Replaces bytes the writer has not fetched yet: during a slow write only the newest state
        // waits, and those in between are never written.
        m_pending = std::move(bytes);
    }
    m_wake.notify_one();
}

void CDJournal::writerLoop()
{
    for (;;) {
        QByteArray bytes;
        {
            std::unique_lock<std::mutex> guard(m_mutex);
            // The condition is tested under the mutex before sleeping, so bytes left while the
            // writer was busy are found without a new wake-up.
            m_wake.wait(guard, [this] { return m_stop || m_pending.has_value(); });
            // Tested before the pending bytes, so that a stop never begins another write.
            if (m_stop)
                return;
            bytes = std::move(*m_pending);
            // An optional that was moved from still holds a value; without the reset the loop
            // would write again at once, with emptied bytes.
            m_pending.reset();
        }
        // Runs with the mutex released, so a slow disk does not hold up writeNow() on the window's
        // thread.
        const std::optional<QString> failure = writePaused(m_path, bytes);
        // Told on the window's thread; a write that fails costs the user nothing else.
        QMetaObject::invokeMethod(
            this,
            [this, failure] {
                if (failure)
                    emit writeFailed(*failure);
                else
                    emit written();
            },
            Qt::QueuedConnection);
    }
}

void CDJournal::stopWriter()
{
    // True when the writer never started or was already joined, as when the destructor follows
    // finish().
    if (!m_writer.joinable())
        return;
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_stop = true;
        m_pending.reset();
    }
    m_wake.notify_one();
    // Waits for a write under way to complete, its test pause included.
    m_writer.join();
}

void CDJournal::finish()
{
    // The timer and the writer must be stopped before the file is removed, or a late write would
    // bring the journal back.
    m_timer.stop();
    stopWriter();
    if (!m_started)
        return;
    m_started = false;
    disconnect(&m_cds.cdSet(), nullptr, this, nullptr);
    for (int i = 0; i < CDSetWidget::kCDCount; ++i)
        disconnect(m_cds.historyOf(i), nullptr, this, nullptr);
    // Removed while the lock is still held; the other way round, another program could take it for
    // an orphan in between.
    QFile::remove(m_path);
    m_lock->unlock();
    m_lock.reset();
}

// ---------------------------------------------------------------- orphans

CDJournal::Orphan::Orphan(QString path, std::unique_ptr<QLockFile> lock)
    : m_path(std::move(path)), m_lock(std::move(lock))
{
}

CDJournal::Orphan::Orphan(Orphan&&) noexcept = default;

// Defined here because the header only declares QLockFile, and deleting it needs the full type.
// Destroying an orphan lets its lock go but leaves the journal, so a later search finds it again.
CDJournal::Orphan::~Orphan() = default;

void CDJournal::Orphan::dismiss()
{
    QFile::remove(m_path);
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

QString CDJournal::Orphan::setAside()
{
    // The new name no longer ends in the journal suffix, so orphans() does not offer the file
    // again.
    const QString aside = m_path + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    // QFile::rename does not overwrite an existing file. Whether or not it succeeds, the lock is
    // released below.
    const bool moved = QFile::rename(m_path, aside);
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
    return moved ? aside : QString();
}

std::vector<CDJournal::Orphan> CDJournal::orphans(const QString& folder)
{
    std::vector<Orphan> found;
    const QDir dir(folder);
    // QDir::Time sorts by modification time with the newest first, and the result keeps that
    // order.
    const QFileInfoList journals = dir.entryInfoList({QStringLiteral("*") + kJournalSuffix}, QDir::Files, QDir::Time);
    for (const QFileInfo& info : journals) {
        // The lock moves into the Orphan and stays held there, so two programs starting together
        // cannot both restore the same journal.
        std::unique_ptr<QLockFile> lock = lifetimeLock(lockPathOf(info.filePath()));
        // Taken only when no program holds it: its owner ended, normally or not.
        if (lock->tryLock(0))
            found.emplace_back(info.filePath(), std::move(lock));
    }
    return found;
}

// Each CD is checked and restored by itself: one that fails adds its error and is skipped, and the
// others still come back.
QStringList CDJournal::restore(const Journal& journal, const Catalogue& catalogue)
{
    QStringList messages;
    const char sep = m_cds.cdSet().decimalSeparator();
    for (int i = 0; i < kJournaledCDs; ++i) {
        const JournaledCD& cd = journal.cds[size_t(i)];
        const OpenResult checked = checkSavedCD(asSavedCD(cd), catalogue, sep);
        if (!checked.ok()) {
            messages << checked.error;
            continue;
        }
        m_cds.restoreCD(i, checked.cd, cd.state.fileName, cd.comparison, cd.state.directoryCounter, cd.holdsWork());
        for (const QByteArray& message : checked.cd.messages())
            messages << fromAnsi(message);
    }
    // One view for all three CDs: each journals the same.
    m_cds.setViewMode(journal.cds[0].view);
    return messages;
}

} // namespace lorvo
