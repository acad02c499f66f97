// The journal inside one program: bursts of edits coalesced into few writes,
// a write that fails told in one status line, titles gone from the catalogue
// left out as Open leaves them out, and nothing written after a normal end.
#include "core/savedcd/journal.h"
#include "gui/cds/cdjournal.h"
#include "gui/main/session.h"
#include "mainwindowharness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace lorvo;
using namespace lorvo::test;

class TestCDJournal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        fillCDCatalogue(m_fx);
        QVERIFY(m_fx.write());
    }

    void burstOfEditsIsCoalesced()
    {
        QTemporaryDir folder;
        MainWindowHarness h(m_fx.folder());
        CDJournal journal(h.cds(), folder.path());
        startSession(h.w(), journal, {});
        QSignalSpy written(&journal, &CDJournal::written);
        QVERIFY(written.wait(5000)); // the first write, of the CDs as they stand
        written.clear();

        // Twenty edits in quick succession, as fast as a user can click.
        QElapsedTimer burst;
        burst.start();
        for (int i = 0; i < 20; ++i) {
            h.add({i % 2 == 0 ? RowDOOM : RowAdobe});
            h.click("btnRemove");
            QTest::qWait(20);
        }
        h.add({RowDoom});
        const Journal last = journal.snapshot();
        QElapsedTimer clock;
        clock.start();
        // The last edit is in the journal within about a second...
        bool reached = false;
        while (!reached && clock.elapsed() < 5000) {
            QTest::qWait(50);
            const JournalRead read = readJournal(journal.path());
            reached = read.journal && read.journal->cds == last.cds;
        }
        QVERIFY(reached);
        // ...after at most one write per coalescing interval, not one per edit.
        const qint64 intervals = burst.elapsed() / CDJournal::kCoalesceMs + 2;
        QVERIFY2(written.size() <= intervals && written.size() < 21,
                 qPrintable(QStringLiteral("%1 writes in %2 intervals").arg(written.size()).arg(intervals)));
        QVERIFY(h.dialogs.calls().isEmpty());
    }

    void failedWriteIsOneStatusLine()
    {
        QTemporaryDir folder;
        MainWindowHarness h(m_fx.folder());
        CDJournal journal(h.cds(), folder.filePath(QStringLiteral("journals")));
        startSession(h.w(), journal, {});
        QSignalSpy written(&journal, &CDJournal::written);
        QVERIFY(written.wait(5000));

        // The folder goes and a plain file takes its name: no write can succeed.
        QVERIFY(QDir(folder.filePath(QStringLiteral("journals"))).removeRecursively());
        QFile blocker(folder.filePath(QStringLiteral("journals")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSignalSpy failed(&journal, &CDJournal::writeFailed);
        h.add({RowDOOM});
        QVERIFY(failed.wait(5000));
        QVERIFY2(h.hintPanel()->text().startsWith(QLatin1String("The journal of the CDs could not be written")),
                 qPrintable(h.hintPanel()->text()));
        // The edit itself stands, and nothing interrupted the user.
        QCOMPARE(h.cd(0).rows.size(), size_t(1));
        QVERIFY(h.dialogs.calls().isEmpty());
    }

    void titlesGoneFromTheCatalogueAreLeftOut()
    {
        Journal saved;
        saved.written = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        JournaledCD& cd = saved.cds[0];
        cd.state.rows = {{"DOOM", "9.5", "CD01", "S30"}, {"GONE", "1.0", "CD09", "S999"}};
        cd.state.nodes = {{-1, "MINE", "R"}, {0, "DOOM", "S30"}, {0, "GONE", "S999"}};
        cd.state.label = "MINE";
        cd.state.capacity = 650;
        cd.state.fileName = QStringLiteral("/somewhere/mine.lrv");
        cd.modified = true;
        // One client for all CDs, as the program journals it.
        for (JournaledCD& each : saved.cds)
            each.client = "Ann";

        MainWindowHarness h(m_fx.folder());
        QTemporaryDir folder;
        CDJournal journal(h.cds(), folder.path());
        const QStringList messages = journal.restore(saved, h.w().catalogue());
        QCOMPARE(messages, QStringList{QStringLiteral(
                               "\"GONE\" will be skipped, because doesn't exist in the actual database !!!")});
        QCOMPARE(h.rowIds(0), QStringList{"S30"});
        QCOMPARE(h.cd(0).cdLabel, QByteArray("MINE"));
        QCOMPARE(h.cd(0).cdCapacity, 650);
        QCOMPARE(h.cd(0).cdFileName, QStringLiteral("/somewhere/mine.lrv"));
        QCOMPARE(h.cds().client(), QByteArray("Ann"));
        // Unsaved, and nothing to take back yet.
        QVERIFY(!h.cds().historyOf(0)->isClean());
        QVERIFY(!h.cds().historyOf(0)->canUndo());
        QVERIFY(h.cds().historyOf(1)->isClean());
    }

    void normalEndRemovesTheJournal()
    {
        QTemporaryDir folder;
        MainWindowHarness h(m_fx.folder());
        CDJournal journal(h.cds(), folder.path());
        startSession(h.w(), journal, {});
        QSignalSpy written(&journal, &CDJournal::written);
        QVERIFY(written.wait(5000));
        h.add({RowDOOM});
        endSession(journal);
        QTest::qWait(2 * CDJournal::kCoalesceMs);
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }

private:
    CatalogueFixture m_fx;
};

QTEST_MAIN(TestCDJournal)
#include "tst_cdjournal.moc"
