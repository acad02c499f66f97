// Work that survives an abnormal end: the program runs as a child process
// (journalchild: the real window, journal and session), is edited, killed
// with SIGKILL and started again, and must offer back exactly what it
// journaled; a normal end leaves nothing to offer.
#include "core/savedcd/journal.h"
#include "gui/cds/cdjournal.h"
#include "mainwindowharness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

using namespace lorvo;
using namespace lorvo::test;

namespace {

// A running child and the lines it answers.
class Child {
public:
    Child(const QString& catalogue, const QString& journals, bool restore)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(LORVO_JOURNAL_CHILD),
                        {QStringLiteral("--catalogue"), catalogue, QStringLiteral("--journals"), journals,
                         QStringLiteral("--answer"), restore ? QStringLiteral("yes") : QStringLiteral("no")});
        m_started = m_process.waitForStarted(30000) && readLine() == "ready";
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }
    bool started() const { return m_started; }
    qint64 pid() const { return m_process.processId(); }

    QByteArray ask(const QByteArray& command)
    {
        m_process.write(command + '\n');
        return readLine();
    }
    QByteArray state() { return QByteArray::fromHex(ask("state")); }
    QStringList dialogs()
    {
        const QString all = QString::fromUtf8(QByteArray::fromHex(ask("dialogs")));
        return all.isEmpty() ? QStringList() : all.split(QChar(0x1f));
    }
    void killHard()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(30000);
    }
    // A normal end: the exit question answered Yes.
    int quit()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(60000))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    QByteArray readLine()
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < 60000 && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(1000);
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
    bool m_started = false;
};

// The journals of a folder, as text without their time line (the state a
// child reports carries a fixed time).
QStringList journalFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.journal")}, QDir::Files);
}

QByteArray withFixedTime(const QByteArray& bytes)
{
    const JournalRead read = parseJournal(bytes);
    if (!read.journal)
        return {};
    Journal journal = *read.journal;
    journal.written = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    return journalBytes(journal);
}

// Waits until the folder's one journal holds `state`.
bool journalReaches(const QString& folder, const QByteArray& state)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        const QStringList files = journalFiles(folder);
        if (files.size() == 1) {
            QFile file(QDir(folder).filePath(files.first()));
            if (file.open(QIODevice::ReadOnly) && withFixedTime(file.readAll()) == state)
                return true;
        }
        QTest::qWait(50);
    }
    return false;
}

// A restored CD that holds work is marked unsaved; the rest is the journal's.
QByteArray withoutModified(QByteArray state)
{
    return state.replace("modified 1\n", "modified 0\n");
}

} // namespace

class TestJournalRecovery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        fillCDCatalogue(m_fx);
        QVERIFY(m_fx.write());
    }

    void init()
    {
        m_journals = std::make_unique<QTemporaryDir>();
        QVERIFY(m_journals->isValid());
    }

    // Killed at any moment after its last journal write, the program offers
    // back exactly that state: rows, tree, labels, capacities, client.
    void killedProgramOffersItsCDsBack()
    {
        QByteArray journaled;
        {
            Child child(m_fx.folder(), m_journals->path(), false);
            QVERIFY(child.started());
            QVERIFY(child.dialogs().isEmpty());
            for (const QByteArray command : {"add 0 2", "label GAMES", "capacity 650", "client Ann Smith", "tab 1",
                                             "tree", "dir Tools", "add 1 3", "tab 2", "add 3", "undo", "tab 1"})
                QCOMPARE(child.ask(command), QByteArray("ok"));
            journaled = child.state();
            QVERIFY(journalReaches(m_journals->path(), journaled));
            child.killHard();
        }
        QCOMPARE(journalFiles(m_journals->path()).size(), 1);

        Child again(m_fx.folder(), m_journals->path(), true);
        QVERIFY(again.started());
        const QStringList shown = again.dialogs();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QLatin1String("confirm|")), qPrintable(shown[0]));
        const JournalRead read = parseJournal(journaled);
        QVERIFY(read.journal);
        QCOMPARE(read.journal->usedCDs(), 2);
        QVERIFY2(shown[0].contains(QLatin1String("2 CDs")) &&
                     shown[0].contains(QStringLiteral("%1 titles").arg(read.journal->titleCount())),
                 qPrintable(shown[0]));
        QCOMPARE(withoutModified(again.state()), withoutModified(journaled));
        // The journal offered is gone; the new program keeps its own.
        QVERIFY(journalReaches(m_journals->path(), again.state()));
    }

    // An end during a journal write leaves the journal before it whole.
    void killedDuringAWriteOffersThePreviousState()
    {
        QByteArray before;
        {
            Child child(m_fx.folder(), m_journals->path(), false);
            QVERIFY(child.started());
            QCOMPARE(child.ask("add 0 1"), QByteArray("ok"));
            before = child.state();
            QVERIFY(journalReaches(m_journals->path(), before));
            QCOMPARE(child.ask("pause 5000"), QByteArray("ok"));
            QCOMPARE(child.ask("add 2"), QByteArray("ok"));
            // The write has begun and stands halfway.
            QTest::qWait(CDJournal::kCoalesceMs + 1000);
            child.killHard();
        }
        Child again(m_fx.folder(), m_journals->path(), true);
        QVERIFY(again.started());
        QCOMPARE(again.dialogs().size(), 1);
        QCOMPARE(withoutModified(again.state()), withoutModified(before));
    }

    void normalEndLeavesNothingToOffer()
    {
        {
            Child child(m_fx.folder(), m_journals->path(), false);
            QVERIFY(child.started());
            QCOMPARE(child.ask("add 0"), QByteArray("ok"));
            QVERIFY(journalReaches(m_journals->path(), child.state()));
            QCOMPARE(child.quit(), 0);
        }
        QVERIFY(journalFiles(m_journals->path()).isEmpty());
        QVERIFY(QDir(m_journals->path()).entryList(QDir::Files).isEmpty());
        Child again(m_fx.folder(), m_journals->path(), true);
        QVERIFY(again.started());
        QVERIFY(again.dialogs().isEmpty());
    }

    // Two programs at once keep two journals, and neither is offered the other's.
    void runningProgramsKeepTheirOwn()
    {
        Child first(m_fx.folder(), m_journals->path(), true);
        QVERIFY(first.started());
        QCOMPARE(first.ask("add 0"), QByteArray("ok"));
        const QByteArray firstState = first.state();
        QVERIFY(journalReaches(m_journals->path(), firstState));

        Child second(m_fx.folder(), m_journals->path(), true);
        QVERIFY(second.started());
        QVERIFY(second.dialogs().isEmpty());
        // Its own journal comes from its writer thread, shortly after the start.
        QTRY_COMPARE_WITH_TIMEOUT(journalFiles(m_journals->path()).size(), 2, 20000);
        QCOMPARE(first.quit(), 0);
        QCOMPARE(second.quit(), 0);
        QVERIFY(journalFiles(m_journals->path()).isEmpty());
    }

    void damagedJournalIsToldOnceAndKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        Journal journal;
        journal.written = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        journal.cds[0].state.rows = {{"DOOM", "9.5", "CD01", "S30"}};
        const QByteArray whole = journalBytes(journal);
        QTest::newRow("truncated") << whole.left(whole.size() / 2);
        QTest::newRow("damaged") << QByteArray(whole).replace("rows 1", "rows x");
        QTest::newRow("not a journal") << QByteArray("\x89PNG\r\n\x1a\n", 8);
    }

    void damagedJournalIsToldOnceAndKept()
    {
        QFETCH(QByteArray, bytes);
        const QString path = QDir(m_journals->path()).filePath(QStringLiteral("session-1-1.journal"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();

        Child child(m_fx.folder(), m_journals->path(), true);
        QVERIFY(child.started());
        const QStringList shown = child.dialogs();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QLatin1String("error|The journal of a session that ended unexpectedly")),
                 qPrintable(shown[0]));
        // Kept aside, never deleted, and the start went on (the child answers).
        QVERIFY(!QFile::exists(path));
        const QStringList kept =
            QDir(m_journals->path()).entryList({QStringLiteral("session-1-1.journal.damaged-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile aside(QDir(m_journals->path()).filePath(kept.first()));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), bytes);
        QCOMPARE(child.ask("add 0"), QByteArray("ok"));
    }

    // However many journals cannot be read, the user is told once.
    void severalDamagedJournalsAreToldOnce()
    {
        for (const char* name : {"session-1-1", "session-2-2", "session-3-3"}) {
            QFile file(QDir(m_journals->path()).filePath(QLatin1String(name) + QStringLiteral(".journal")));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a journal\n") > 0);
        }
        Child child(m_fx.folder(), m_journals->path(), true);
        QVERIFY(child.started());
        const QStringList shown = child.dialogs();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QLatin1String("error|The journals of 3 sessions that ended unexpectedly")),
                 qPrintable(shown[0]));
        QVERIFY(journalFiles(m_journals->path()).size() <= 1); // at most the child's own
        QCOMPARE(QDir(m_journals->path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files).size(), 3);
    }

private:
    CatalogueFixture m_fx;
    std::unique_ptr<QTemporaryDir> m_journals;
};

QTEST_MAIN(TestJournalRecovery)
#include "tst_journalrecovery.moc"
