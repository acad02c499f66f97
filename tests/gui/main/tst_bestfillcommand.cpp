// Best Fill in the real windows: the titles found go to the current CD
// through the add routine as one undo step, the status bar says what was
// done, the command is offered by every list of titles, and a long search
// shows a progress box whose Cancel adds nothing.
#include "everywindow.h"
#include "gui/cds/bestfillrunner.h"
#include "models/findresultsmodel.h"
#include "models/melodylistmodel.h"

#include <QContextMenuEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QUndoStack>

using namespace lorvo;
using namespace lorvo::test;

namespace {

struct Fixture {
    explicit Fixture(const std::function<void(CatalogueFixture&)>& fill = fillEveryWindowCatalogue)
    {
        fill(fx);
        if (!fx.write())
            qFatal("fixture not written");
        h = std::make_unique<MainWindowHarness>(fx.folder());
    }
    BestFillRunner* runner() const { return h->cds().findChild<BestFillRunner*>(); }
    void setCapacity(const QString& mb) const { retype(h->named<QLineEdit>("efCapacity"), mb); }
    QString status() const { return h->hintPanel()->text(); }
    QUndoStack* history() const { return h->cds().historyOf(h->current()); }
    // Triggers Best Fill and waits until its result has been applied.
    bool bestFill() const
    {
        QSignalSpy done(runner(), &BestFillRunner::finished);
        h->click("actBestFill");
        return done.wait(20000);
    }
    CatalogueFixture fx;
    std::unique_ptr<MainWindowHarness> h;
};

QMenu* rightClickRow(QAbstractItemView* view, int row)
{
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &event);
    return waitForPopupMenu();
}

// Many titles whose sizes are multiples of 0.0003 Mb against 700 Mb, which is
// not: the free space is never reached exactly, and proving so takes long.
void fillSlowCatalogue(CatalogueFixture& fx)
{
    fx.addCategory(1, "Games");
    QList<QByteArray> info = CatalogueFixture::defaultInfoLines();
    info[6] = "700";
    fx.setInfoLines(info);
    for (int i = 0; i < 2000; ++i)
        fx.addSoftware(1000 + i, "Title " + QByteArray::number(i), 3 * (500000 + qint64(i) * 97 % 250000), "CD10", 1);
}

} // namespace

class TestBestFillCommand : public QObject {
    Q_OBJECT

private slots:
    void addsTheBestChoiceAsOneStep_data()
    {
        QTest::addColumn<QString>("capacity");
        QTest::addColumn<QList<int>>("onCD");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("status");
        // DOOM 9.5, ADOBE DOCS 10.0, Doom 700.0, alpha 12.3456.
        QTest::newRow("two of four") << "22" << QList<int>{} << QStringList{"S30", "S40"}
                                     << "Best Fill added 2 titles, 21.8456 Mb";
        QTest::newRow("one fills the CD exactly")
            << "700" << QList<int>{} << QStringList{"S20"} << "Best Fill added 1 title, 700 Mb";
        QTest::newRow("titles on the CD left out")
            << "22" << QList<int>{RowDOOM} << QStringList{"S40"} << "Best Fill added 1 title, 12.3456 Mb";
        QTest::newRow("nothing fits") << "9" << QList<int>{} << QStringList{}
                                      << "Best Fill: none of the selected titles fits";
        QTest::newRow("the CD already full")
            << "9" << QList<int>{RowDOOM} << QStringList{} << "Best Fill: none of the selected titles fits";
    }

    void addsTheBestChoiceAsOneStep()
    {
        QFETCH(QString, capacity);
        QFETCH(QList<int>, onCD);
        QFETCH(QStringList, added);
        QFETCH(QString, status);
        Fixture f;
        f.setCapacity(capacity);
        for (int row : onCD)
            f.h->add({row});
        const QStringList before = f.h->rowIds();
        const int steps = f.history()->count();
        f.h->selectSoftware({RowDOOM, RowAdobe, RowDoom, RowAlpha});
        QVERIFY(f.bestFill());
        QCOMPARE(f.status(), status);
        QStringList expected = before + added;
        expected.sort();
        QStringList ids = f.h->rowIds();
        ids.sort();
        QCOMPARE(ids, expected);
        // No refusal: nothing on the CD is offered again.
        QCOMPARE(f.h->dialogs.kinds(), QStringList{});
        if (added.isEmpty()) {
            QCOMPARE(f.history()->count(), steps);
            return;
        }
        QCOMPARE(f.history()->count(), steps + 1);
        QCOMPARE(f.history()->undoText(), QStringLiteral("Add"));
        f.history()->undo();
        QCOMPARE(f.h->rowIds(), before);
    }

    // In tree mode the titles go where Add puts them, under the selected
    // directory: all of them, as one step, the directory staying selected.
    void treeModeAddsAsAddDoes()
    {
        Fixture f;
        f.h->click("btnTree");
        f.h->makeDirectory(QStringLiteral("Games"));
        CDNode* games = f.h->childNamed(f.h->cd().tree.root(), "Games");
        QVERIFY(games);
        f.h->dialogs.clear();

        f.setCapacity(QStringLiteral("700"));
        f.h->selectNode(games);
        f.h->selectSoftware({RowDOOM, RowAdobe, RowDoom, RowAlpha});
        QVERIFY(f.bestFill());
        QCOMPARE(f.h->treeText(), QStringLiteral("Untitled1:R{Games:D1{Doom:S20}}"));
        QCOMPARE(f.h->dialogs.kinds(), QStringList{});

        f.history()->undo(); // puts the tree back afresh
        games = f.h->childNamed(f.h->cd().tree.root(), "Games");
        QVERIFY(games);
        f.setCapacity(QStringLiteral("22"));
        f.h->selectNode(games);
        QVERIFY(f.bestFill());
        // DOOM 9.5 and alpha 12.3456 make the best fill of 22.
        QCOMPARE(f.h->treeText(), QStringLiteral("Untitled1:R{Games:D1{DOOM:S30,alpha:S40}}"));
        QCOMPARE(f.h->dialogs.kinds(), QStringList{});
        QCOMPARE(f.h->selectedNodeId(), QByteArray("D1"));
        QCOMPARE(f.history()->undoText(), QStringLiteral("Add"));
        f.history()->undo(); // one step takes both away
        QCOMPARE(f.h->treeText(), QStringLiteral("Untitled1:R{Games:D1}"));
    }

    // The one action is offered by each list's menu, and its key works in each
    // window; either way it takes that window's selection.
    void everyListOffersIt_data()
    {
        QTest::addColumn<WindowKind>("kind");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QStringList>("added");
        for (const bool byKey : {false, true}) {
            const char* how = byKey ? ", Ctrl+B" : ", menu";
            QTest::addRow("software list%s", how) << WindowKind::Main << byKey << QStringList{"S30", "S40"};
            QTest::addRow("Find results%s", how) << WindowKind::Find << byKey << QStringList{"M10", "M11"};
            QTest::addRow("melodies%s", how) << WindowKind::Melodies << byKey << QStringList{"M10", "M11"};
        }
    }

    void everyListOffersIt()
    {
        QFETCH(WindowKind, kind);
        QFETCH(bool, byKey);
        QFETCH(QStringList, added);
        Fixture f;
        f.setCapacity(QStringLiteral("22"));
        QAbstractItemView* view = nullptr;
        QWidget* window = nullptr;
        if (kind == WindowKind::Main) {
            window = &f.h->w();
            view = f.h->w().softwareList();
        } else if (kind == WindowKind::Find) {
            auto* find = openFindWindow(*f.h);
            QVERIFY(find);
            QTest::mouseClick(find->findChild<QWidget*>(QStringLiteral("rgTypeMelody")), Qt::LeftButton);
            QWidget* title = find->findChild<QWidget*>(QStringLiteral("efTitle"));
            QTest::keyClicks(title, QStringLiteral("song"));
            QTest::keyClick(title, Qt::Key_Return);
            window = find;
            view = find->resultsList();
        } else {
            auto* melodies = openMelodyWindow(*f.h);
            QVERIFY(melodies);
            window = melodies;
            view = melodies->melodyList();
        }
        f.h->selectSoftware({RowDOOM, RowAdobe, RowDoom, RowAlpha});
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        view->selectAll();
        if (byKey) {
            QSignalSpy done(f.runner(), &BestFillRunner::finished);
            view->setFocus();
            QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
            QVERIFY(done.wait(20000));
            QStringList ids = f.h->rowIds();
            ids.sort();
            QCOMPARE(ids, added);
            return;
        }

        QMenu* menu = rightClickRow(view, 0);
        QVERIFY(menu);
        QAction* item = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->objectName() == QLatin1String("actBestFill"))
                item = a;
        }
        QVERIFY(item);
        QCOMPARE(item, f.h->w().action(QStringLiteral("actBestFill")));
        QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
        QCOMPARE(item->statusTip(), QStringLiteral("Best Fill"));
        view->selectAll(); // the right click chose one row
        QSignalSpy done(f.runner(), &BestFillRunner::finished);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QVERIFY(done.wait(20000));
        QStringList ids = f.h->rowIds();
        ids.sort();
        QCOMPARE(ids, added);
    }

    // A long search shows the progress box; Cancel adds nothing.
    void progressAndCancel()
    {
        Fixture f(fillSlowCatalogue);
        f.h->w().softwareList()->selectAll();
        QSignalSpy done(f.runner(), &BestFillRunner::finished);
        f.h->click("actBestFill");
        QVERIFY(!f.h->w().action(QStringLiteral("actBestFill"))->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(f.runner()->progress() && f.runner()->progress()->isVisible(), 2000);
        QProgressDialog* progress = f.runner()->progress();
        QCOMPARE(progress->objectName(), QStringLiteral("dlgBestFill"));
        // The window still handles input while the search runs.
        f.h->clickTab(1);
        f.h->clickTab(0);
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        QVERIFY(done.wait(5000));
        QCOMPARE(f.status(), QStringLiteral("Best Fill cancelled"));
        QCOMPARE(f.h->rowIds(), QStringList{});
        QCOMPARE(f.history()->count(), 0);
        QVERIFY(f.h->w().action(QStringLiteral("actBestFill"))->isEnabled());
    }

    // When the time runs out, the best found so far is added and said to be so.
    void timeLimit()
    {
        Fixture f(fillSlowCatalogue);
        f.h->w().softwareList()->selectAll();
        QVERIFY(f.bestFill());
        QVERIFY2(f.status().endsWith(QStringLiteral("; may not be the best")), qPrintable(f.status()));
        QVERIFY(!f.h->rowIds().isEmpty());
        QCOMPARE(f.history()->count(), 1);
    }

    // A CD changed while the search ran gets nothing.
    void changedMeanwhile()
    {
        Fixture f(fillSlowCatalogue);
        f.h->w().softwareList()->selectAll();
        QSignalSpy done(f.runner(), &BestFillRunner::finished);
        f.h->click("actBestFill");
        f.h->clickTab(1);
        QVERIFY(done.wait(20000));
        QCOMPARE(f.status(), QStringLiteral("Best Fill dropped: the CD changed meanwhile"));
        QCOMPARE(f.h->rowIds(0), QStringList{});
        QCOMPARE(f.h->rowIds(1), QStringList{});
    }
};

QTEST_MAIN(TestBestFillCommand)
#include "tst_bestfillcommand.moc"
