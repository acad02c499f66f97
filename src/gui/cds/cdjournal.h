#pragma once
// Keeps the journal of the three designed CDs while the program runs, so that
// work survives a crash, a kill or a power cut: each change that reaches a CD
// is written within about a second, bursts coalesced into one write, off the
// window's thread. A normal end removes the journal. Each running program
// keeps its own journal beside a lock file that names its process, so the
// journals of programs still running are told from those of programs that
// ended without a normal end.
#include "core/savedcd/journal.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QLockFile;

namespace lorvo {

class Catalogue;
class CDSetWidget;

class CDJournal : public QObject {
    Q_OBJECT
public:
    // The first write follows the first change of a burst by this much.
    static constexpr int kCoalesceMs = 250;

    // folder: where the journals live; made when needed.
    CDJournal(CDSetWidget& cds, QString folder, QObject* parent = nullptr);
    // Stops the writer after the write under way; the journal stays unless
    // finish() removed it.
    ~CDJournal() override;

    // The user's folder for journals.
    static QString defaultFolder();

    // Claims a journal of its own and writes the CDs as they stand; from then
    // on each change is journaled. False, with the reason, when the folder
    // cannot be used: the program then runs without a journal.
    bool start(QString* reason = nullptr);
    // A normal end: nothing more is written, and the journal and its lock go.
    void finish();
    const QString& folder() const { return m_folder; }
    // This program's journal; empty before start().
    const QString& path() const { return m_path; }

    // The journal as it would be written now.
    Journal snapshot() const;

    // A journal left by a program that ended without a normal end, held
    // (its lock taken) until it is restored or dismissed.
    class Orphan {
    public:
        Orphan(QString path, std::unique_ptr<QLockFile> lock);
        Orphan(Orphan&&) noexcept;
        ~Orphan();
        const QString& path() const { return m_path; }
        // Removes the journal and its lock.
        void dismiss();
        // Keeps a journal that cannot be read aside (renamed, never deleted)
        // and lets its lock go; the new name, empty when it could not move.
        QString setAside();

    private:
        QString m_path;
        std::unique_ptr<QLockFile> m_lock;
    };
    // The journals in `folder` whose programs are no longer running, the
    // newest first. Journals of running programs are left alone.
    static std::vector<Orphan> orphans(const QString& folder);

    // Puts the journaled CDs back, each through the catalogue check of Open.
    // Returns what the user is to be told, in order: the messages of titles
    // left out (bounded as Open bounds them) and any error of the check, after
    // which that CD stays as it was.
    QStringList restore(const Journal& journal, const Catalogue& catalogue);

    // For tests of an end during a write: each write stops halfway for this long.
    static void setWritePauseForTests(int milliseconds);

signals:
    // A write failed; the user is told in a line of the status bar.
    void writeFailed(const QString& reason);
    // A write finished (tests wait for it).
    void written();

private:
    void changed();
    void writeNow();
    void writerLoop();
    void stopWriter();

    CDSetWidget& m_cds;
    QString m_folder;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    QTimer m_timer;
    bool m_started = false;

    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<QByteArray> m_pending; // the newest bytes not yet written
    bool m_stop = false;
};

} // namespace lorvo
