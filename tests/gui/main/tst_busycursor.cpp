// Long work shows the busy cursor, and every way out of it gives the cursor
// back before any box that tells of a failure shows.
#include "everywindow.h"
#include "gui/common/busycursor.h"
#include "gui/windows/findwindow.h"
#include "mainwindowharness.h"
#include "models/findresultsmodel.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRadioButton>
#include <QTemporaryDir>

#include <stdexcept>

using namespace lorvo;
using namespace lorvo::test;

namespace {

// Each value picks one branch of the switch in work(). Filter, Find and Open also run with nothing
// broken; the other three only run to fail.
enum class Work { Filter, Find, Open, OpenWrongFormat, Save, ViewAlbum };

// Looks only at the top of the application's cursor stack. overrideCursor() returns null when the
// stack is empty, hence the test before shape().
bool busy()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace

// Lets QTest carry a Work through its data table for addColumn and QFETCH. The macro specialises a
// Qt template, so it must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Work)

class TestBusyCursor : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogueFixture> m_fx;
    // One folder for the whole run, unlike m_fx: a saved.lrv left by one row is still there in the
    // next.
    QTemporaryDir m_files;

    QString catalogueFile(const char* name) const { return QDir(m_fx->folder()).filePath(QLatin1String(name)); }

private slots:
    void init()
    {
        // Made anew before every test and data row, because broken rows delete files from the
        // catalogue's folder.
        m_fx = std::make_unique<CatalogueFixture>();
        fillCDCatalogue(*m_fx);
        // Software 1 is an album with a melody.
        m_fx->addCategory(3, "Albums", 2).addSoftware(1, "ABBA", 7000000, "CD09", 3).addMelody(10, 1, "Song", 40000);
        QVERIFY(m_fx->write());
        QVERIFY(m_files.isValid());
    }

    // Runs after each row even when a check has returned early, so a cursor left behind there is
    // still caught.
    void cleanup() { QCOMPARE(QGuiApplication::overrideCursor(), nullptr); }

    // An exception passing through gives the cursor back; nested ones give
    // back exactly their own.
    void restoredOnException()
    {
        try {
            const BusyCursor outer;
            {
                const BusyCursor inner;
                QVERIFY(busy());
            }
            // A guard that emptied the whole cursor stack, not just its own entry, would fail
            // here.
            QVERIFY(busy());
            throw std::runtime_error("failed");
        } catch (const std::runtime_error&) {
            // Unwinding destroys outer before the handler's body runs.
            QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        }
    }

    void work_data()
    {
        QTest::addColumn<Work>("work");
        QTest::addColumn<bool>("broken");
        QTest::newRow("filter") << Work::Filter << false;
        QTest::newRow("filter, Main.scl gone") << Work::Filter << true;
        QTest::newRow("find") << Work::Find << false;
        QTest::newRow("find, Melody.scl gone") << Work::Find << true;
        QTest::newRow("open") << Work::Open << false;
        QTest::newRow("open, file gone") << Work::Open << true;
        // From here on, broken only selects the final check for an error box; these branches never
        // read it.
        QTest::newRow("open, wrong format") << Work::OpenWrongFormat << true;
        QTest::newRow("save, folder gone") << Work::Save << true;
        QTest::newRow("view album, Melody.scl gone") << Work::ViewAlbum << true;
    }

    // The cursor is busy while the work changes its list, never while a box
    // shows, and back to normal afterwards.
    void work()
    {
        QFETCH(Work, work);
        QFETCH(bool, broken);
        // Built before any file is removed, so the window starts on a complete catalogue and the
        // failure falls to the work.
        MainWindowHarness h(m_fx->folder());
        bool busyWhileWorking = false;
        auto watch = [&](const QAbstractItemModel* model) {
            // Latches: one signal under the busy cursor is enough, and later ones cannot clear it.
            auto seen = [&] { busyWhileWorking = busyWhileWorking || busy(); };
            // The "about to" signals arrive in the middle of the work, before its cursor can be
            // given back.
            connect(model, &QAbstractItemModel::modelAboutToBeReset, this, seen);
            connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, seen);
        };
        const QString saved = m_files.filePath(QStringLiteral("saved.lrv"));

        switch (work) {
        case Work::Filter:
            if (broken)
                QVERIFY(QFile::remove(catalogueFile(kMainFile)));
            watch(h.w().softwareModel());
            retype(h.named<QLineEdit>("efFilter"), QStringLiteral("D"));
            break;
        case Work::Find: {
            TfrmFind* find = openFindWindow(h);
            QVERIFY(find);
            find->findChild<QRadioButton*>(QStringLiteral("rgTypeMelody"))->setChecked(true);
            if (broken)
                QVERIFY(QFile::remove(catalogueFile(kMelodyFile)));
            watch(find->resultsModel());
            retype(find->findChild<QLineEdit*>(QStringLiteral("efTitle")), QStringLiteral("So"));
            QTest::keyClick(find->findChild<QLineEdit*>(QStringLiteral("efTitle")), Qt::Key_Return);
            if (!broken)
                QCOMPARE(find->resultsModel()->rowCount(), 1);
            find->close();
            break;
        }
        case Work::Open:
            // A CD saved from CD 1, opened into CD 2.
            h.add({RowDOOM});
            h.dialogs.queueSaveFile(saved);
            h.click("btnSave");
            QVERIFY(QFile::exists(saved));
            if (broken)
                QVERIFY(QFile::remove(saved));
            // Forgets the boxes of the save, so the checks at the end judge only the open.
            h.dialogs.clear();
            h.clickTab(1);
            watch(h.list(1)->model());
            h.dialogs.queueOpenFile(saved);
            h.click("btnOpen");
            if (!broken)
                QCOMPARE(h.rowIds(1), QStringList{"S30"});
            break;
        case Work::OpenWrongFormat: {
            // WriteOnly truncates, so nothing of an earlier row's saved CD remains.
            QFile junk(saved);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            QVERIFY(junk.write("not a saved CD\n") > 0);
            // Flushes the text to disk before Open reads it.
            junk.close();
            h.dialogs.queueOpenFile(saved);
            h.click("btnOpen");
            break;
        }
        case Work::Save:
            h.add({RowDOOM});
            // Nothing creates the "missing" folder, so the file cannot be written.
            h.dialogs.queueSaveFile(m_files.filePath(QStringLiteral("missing/saved.lrv")));
            h.click("btnSave");
            break;
        case Work::ViewAlbum:
            h.w().categoryList()->setCurrentIndex(h.w().categoryList()->model()->index(2, 0));
            h.selectSoftware({0});
            // Removed only once the album is selected, so the error comes from viewing it.
            QVERIFY(QFile::remove(catalogueFile(kMelodyFile)));
            h.w().pmiSoftwareListClick();
            break;
        }

        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        for (const DialogCall& call : h.dialogs.underBusyCursor())
            QFAIL(qPrintable(QStringLiteral("%1 \"%2\" shown under the busy cursor").arg(call.kind, call.text)));
        // A failure may come before the list changes, so broken rows need an error box but no busy
        // signal.
        if (broken)
            QVERIFY2(h.dialogs.kinds().contains(QStringLiteral("error")), qPrintable(h.dialogs.kinds().join(u',')));
        else
            QVERIFY(busyWhileWorking);
    }
};

QTEST_MAIN(TestBusyCursor)
#include "tst_busycursor.moc"
