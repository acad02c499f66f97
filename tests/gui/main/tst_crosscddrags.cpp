// Titles dragged from one designed CD to another in the real main window: a
// press and a mouse move start the CD view's drag; the drag rests on the
// other CD's tab until that CD shows, then drops on its list or tree, as a
// move or (Ctrl) a copy. Each CD's own history takes its part back.
#include "gui/cds/cdview.h"
#include "mainwindowharness.h"

#include <QDragLeaveEvent>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QUndoStack>

using namespace lorvo;
using lorvo::test::CatalogueFixture;
using lorvo::test::MainWindowHarness;
using namespace lorvo::test; // the software row names

namespace {

// Where a drag goes and how it ends.
struct DropPlan {
    int cd = 1;                                 // the CD whose tab the drag rests on
    bool ctrl = false;                          // Ctrl held: a copy
    bool overTab = true;                        // rest on the tab first (else the CD is current already)
    QByteArray overNode;                        // tree mode: the node under the pointer at the drop; empty for the root
    bool dropped = false;                       // out: the target view took the drop
    Qt::DropAction action = Qt::IgnoreAction;   // out: the action its cursor showed
    Qt::DropActions offered;                    // out: what the drag offered
    Qt::DropAction proposed = Qt::IgnoreAction; // out: the drag's default action
};

// A drop on the first CD, which is current already, over `node` in tree mode.
DropPlan withinFirstCD(QByteArray node = {}, bool ctrl = false)
{
    DropPlan plan;
    plan.cd = 0;
    plan.overTab = false;
    plan.overNode = std::move(node);
    plan.ctrl = ctrl;
    return plan;
}

QTabBar* tabBar(const MainWindowHarness& h)
{
    return h.named<QTabWidget>("PageControl")->tabBar();
}

void sendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, to->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &event);
}

// What the platform does with a running drag: it rests on the tab of CD
// plan.cd until the tab bar shows that CD, then enters that CD's view and
// drops there. The platform proposes the drag's default action, or Copy when
// Ctrl is held; the offscreen platform has no drag of its own to ask for the
// default, so the events offer that one action alone.
void playDrop(MainWindowHarness& h, QMimeData* mime, DropPlan& plan)
{
    const Qt::KeyboardModifiers keys = plan.ctrl ? Qt::ControlModifier : Qt::NoModifier;
    const Qt::DropActions possible = plan.ctrl ? plan.offered : Qt::DropActions(plan.proposed);
    if (plan.overTab) {
        QTabBar* bar = tabBar(h);
        const QPoint over = bar->tabRect(plan.cd).center();
        QDragEnterEvent enter(over, possible, mime, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(bar, &enter);
        QDragMoveEvent rest(over, possible, mime, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(bar, &rest);
        if (!QTest::qWaitFor([&] { return h.current() == plan.cd; }, 3000))
            return;
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(bar, &leave);
    }
    QTreeView* view = h.cds().viewMode() == ViewMode::Tree ? h.tree(plan.cd) : h.list(plan.cd);
    QPoint at(20, view->viewport()->height() - 5);
    if (h.cds().viewMode() == ViewMode::Tree) {
        const CDTree& tree = h.cd(plan.cd).tree;
        const CDNode* node = plan.overNode.isEmpty() ? tree.root() : tree.FindNodeByID(plan.overNode);
        at = view->visualRect(h.cds().cdSet().treeModel(plan.cd)->indexForNode(node)).center();
    }
    QDragEnterEvent enter(at, possible, mime, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, possible, mime, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(view->viewport(), &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(view->viewport(), &leave);
        return;
    }
    plan.action = move.dropAction();
    QDropEvent drop(QPointF(at), possible, mime, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    plan.dropped = drop.isAccepted();
}

// A real drag from the current CD's view (its list or tree by the view
// mode): a press on `pressed` (a row's or a node's ID), a move of the mouse
// past the threshold, the drop that `plan` describes, the release. The drop's
// work runs once the drag has returned; this waits for it.
void dragFrom(MainWindowHarness& h, const QByteArray& pressed, DropPlan& plan)
{
    const int source = h.current();
    const bool tree = h.cds().viewMode() == ViewMode::Tree;
    auto* view = qobject_cast<CDView*>(tree ? h.tree(source) : h.list(source));
    QVERIFY(view);
    QModelIndex index;
    if (tree)
        index = h.cds().cdSet().treeModel(source)->indexForNode(h.cd(source).tree.FindNodeByID(pressed));
    else
        index = h.cds().cdSet().listModel(source)->indexForRow(FindRowByID(h.cd(source).rows, pressed));
    QVERIFY(index.isValid());
    int drags = 0;
    view->setDragRunner([&](QMimeData* mime, Qt::DropActions actions, Qt::DropAction defaultAction) {
        std::unique_ptr<QMimeData> owned(mime);
        ++drags;
        plan.offered = actions;
        plan.proposed = defaultAction;
        playDrop(h, mime, plan);
    });
    QWidget* viewport = view->viewport();
    const QPoint from = view->visualRect(index).center();
    const QPoint to = from + QPoint(0, QApplication::startDragDistance() + 5);
    sendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, from + QPoint(0, 2), Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    view->setDragRunner({});
    QCOMPARE(drags, 1);
    QCOMPARE(plan.offered, Qt::MoveAction | Qt::CopyAction);
    QCOMPARE(plan.proposed, Qt::MoveAction);
    QCoreApplication::processEvents(); // the drop's deferred work
}

QString tip(const MainWindowHarness& h, int cd)
{
    return h.named<QTabWidget>("PageControl")->tabToolTip(cd);
}

SoftwareListModel::Mark markOf(const MainWindowHarness& h, int softwareRow)
{
    return h.w().softwareModel()->markAt(softwareRow);
}

// Each CD's history as a test reads it: its steps' names.
QStringList steps(const MainWindowHarness& h, int cd)
{
    QStringList out;
    const QUndoStack* stack = h.cds().historyOf(cd);
    for (int i = 0; i < stack->index(); ++i)
        out << stack->text(i);
    return out;
}

} // namespace

class TestCrossCDDrags : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogueFixture> m_fx;

    // CD 1 holds DOOM, ADOBE DOCS and alpha, saved (its history clean).
    void fillFirstCD(MainWindowHarness& h)
    {
        h.add({RowDOOM, RowAdobe, RowAlpha});
        h.cds().historyOf(0)->setClean();
        QCOMPARE(tip(h, 0), QString());
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<CatalogueFixture>();
        lorvo::test::fillCDCatalogue(*m_fx);
        QVERIFY(m_fx->write());
    }

    void restingOnATabShowsItsCD()
    {
        MainWindowHarness h(m_fx->folder());
        QTabBar* bar = tabBar(h);
        QVERIFY(bar->changeCurrentOnDrag());
        QMimeData mime;
        mime.setText("anything dragged");
        const QPoint over = bar->tabRect(2).center();
        QDragEnterEvent enter(over, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &enter);
        QDragMoveEvent rest(over, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(bar, &rest);
        QVERIFY(!rest.isAccepted()); // the tab itself takes no drop
        QCOMPARE(h.current(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(h.current(), 2, 3000);
        QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
        // The CD shown is the current one in every respect.
        QCOMPARE(h.w().findChild<QLineEdit*>("efLabel")->text(), QStringLiteral("Untitled3"));

        // A drag that leaves before the delay shows nothing.
        QDragMoveEvent pass(bar->tabRect(1).center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &pass);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(bar, &leave);
        QTest::qWait(800);
        QCOMPARE(h.current(), 2);
    }

    void listMoveOrCopy_data()
    {
        QTest::addColumn<bool>("ctrl");
        QTest::newRow("a plain drop moves") << false;
        QTest::newRow("Ctrl+drop copies") << true;
    }
    void listMoveOrCopy()
    {
        QFETCH(bool, ctrl);
        MainWindowHarness h(m_fx->folder());
        fillFirstCD(h);
        const QString firstTree = h.treeText(0);
        h.selectRowsById({"S30", "S10"});

        DropPlan plan;
        plan.ctrl = ctrl;
        dragFrom(h, "S10", plan);
        QVERIFY(plan.dropped);
        QCOMPARE(plan.action, ctrl ? Qt::CopyAction : Qt::MoveAction); // what the cursor shows
        QCOMPARE(h.current(), 1);
        QCOMPARE(h.rowIds(1), (QStringList{"S10", "S30"}));
        QCOMPARE(h.treeText(1), QStringLiteral("Untitled2:R{ADOBE DOCS:S10,DOOM:S30}")); // in list order
        QCOMPARE(h.selectedRowIds(1), QStringList{"S30"});                               // the last added, as after Add
        QCOMPARE(h.rowIds(0), ctrl ? (QStringList{"S10", "S30", "S40"}) : QStringList{"S40"});
        QCOMPARE(h.treeText(0), ctrl ? firstTree : QStringLiteral("Untitled1:R{alpha:S40}"));
        QCOMPARE(h.dialogs.kinds(), QStringList());
        // Free space and fit marks of the CD shown; unsaved marks of both.
        QCOMPARE(h.freeText(), QStringLiteral("680.5"));
        QCOMPARE(markOf(h, RowDOOM), SoftwareListModel::Mark::OnCD);
        QCOMPARE(tip(h, 1), CDSetWidget::unsavedHint());
        QCOMPARE(tip(h, 0), ctrl ? QString() : CDSetWidget::unsavedHint());
        QCOMPARE(steps(h, 1), QStringList{ctrl ? "Add" : "Move"});
        QCOMPARE(steps(h, 0).size(), ctrl ? 1 : 2);
        h.clickTab(0);
        QCOMPARE(h.freeText(), ctrl ? QStringLiteral("668.1544") : QStringLiteral("687.6544"));
        QCOMPARE(markOf(h, RowDOOM), ctrl ? SoftwareListModel::Mark::OnCD : SoftwareListModel::Mark::None);
        QCOMPARE(markOf(h, RowAlpha), SoftwareListModel::Mark::OnCD);
    }

    void undoTakesBackEachCDsPart()
    {
        // A move: the target's undo takes the titles off it, the source's puts
        // them back where they were; redo does each again.
        MainWindowHarness h(m_fx->folder());
        h.click("btnTree");
        h.makeDirectory(QStringLiteral("games"));
        h.selectNode(h.childNamed(h.cd().tree.root(), "Games"));
        h.add({RowDOOM});
        h.selectNode(h.cd().tree.root());
        h.add({RowAdobe});
        h.cds().historyOf(0)->setClean();
        const QString firstTree = h.treeText(0);
        QCOMPARE(firstTree, QStringLiteral("Untitled1:R{Games:D1{DOOM:S30},ADOBE DOCS:S10}"));
        h.selectNode(h.cd().tree.FindNodeByID("D1"));

        DropPlan plan;
        dragFrom(h, "D1", plan);
        QVERIFY(plan.dropped);
        QCOMPARE(h.treeText(1), QStringLiteral("Untitled2:R{Games:D1{DOOM:S30}}"));
        QCOMPARE(h.treeText(0), QStringLiteral("Untitled1:R{ADOBE DOCS:S10}"));
        QCOMPARE(h.selectedNodeId(1), QByteArray("D1"));
        QCOMPARE(h.selectedNodeId(0), QByteArray("R"));
        QCOMPARE(h.freeText(), QStringLiteral("690.5"));

        h.click("actUndo"); // CD 2, the current one
        QCOMPARE(h.treeText(1), QStringLiteral("Untitled2:R"));
        QVERIFY(h.cd(1).rows.empty());
        QCOMPARE(h.freeText(), QStringLiteral("700"));
        QCOMPARE(h.treeText(0), QStringLiteral("Untitled1:R{ADOBE DOCS:S10}"));
        QCOMPARE(tip(h, 1), QString());
        h.clickTab(0);
        QCOMPARE(tip(h, 0), CDSetWidget::unsavedHint());
        h.click("actUndo");
        QCOMPARE(h.treeText(0), firstTree);
        QCOMPARE(h.rowIds(0), (QStringList{"S10", "S30"}));
        QCOMPARE(h.selectedNodeId(0), QByteArray("D1"));
        QCOMPARE(h.freeText(), QStringLiteral("680.5"));
        QCOMPARE(tip(h, 0), QString());

        h.click("actRedo");
        QCOMPARE(h.treeText(0), QStringLiteral("Untitled1:R{ADOBE DOCS:S10}"));
        h.clickTab(1);
        h.click("actRedo");
        QCOMPARE(h.treeText(1), QStringLiteral("Untitled2:R{Games:D1{DOOM:S30}}"));
        QCOMPARE(h.freeText(), QStringLiteral("690.5"));
    }

    void treeMoveOrCopy_data()
    {
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QByteArray>("overNode");
        QTest::newRow("a plain drop moves") << false << QByteArray();
        QTest::newRow("Ctrl+drop copies") << true << QByteArray();
        QTest::newRow("the node under the pointer plays no part") << false << QByteArray("S20");
    }
    void treeMoveOrCopy()
    {
        // A directory goes with all it holds under the target's selected
        // directory, made anew there with the target's next number.
        QFETCH(bool, ctrl);
        QFETCH(QByteArray, overNode);
        MainWindowHarness h(m_fx->folder());
        h.click("btnTree");
        h.makeDirectory(QStringLiteral("games"));
        CDNode* games = h.childNamed(h.cd().tree.root(), "Games");
        h.selectNode(games);
        h.makeDirectory(QStringLiteral("old"));
        h.selectNode(h.childNamed(games, "Old"));
        h.add({RowDOOM});
        h.selectNode(games);
        h.add({RowAlpha});
        const QString firstTree = h.treeText(0);
        QCOMPARE(firstTree, QStringLiteral("Untitled1:R{Games:D1{Old:D2{DOOM:S30},alpha:S40}}"));
        h.clickTab(1);
        h.makeDirectory(QStringLiteral("tools"));
        h.add({RowDoom}); // under the root
        h.selectNode(h.childNamed(h.cd().tree.root(), "Tools"));
        h.clickTab(0);
        h.selectNode(h.cd().tree.FindNodeByID("D1"));
        h.dialogs.clear();

        DropPlan plan;
        plan.ctrl = ctrl;
        plan.overNode = overNode;
        dragFrom(h, "D1", plan);
        QVERIFY(plan.dropped);
        QCOMPARE(plan.action, ctrl ? Qt::CopyAction : Qt::MoveAction);
        QCOMPARE(h.treeText(1), QStringLiteral("Untitled2:R{Tools:D1{Games:D2{Old:D3{DOOM:S30},alpha:S40}},Doom:S20}"));
        QCOMPARE(h.rowIds(1), (QStringList{"S30", "S20", "S40"}));
        QCOMPARE(h.selectedNodeId(1), QByteArray("D2"));
        QVERIFY(h.tree(1)->isExpanded(h.cds().cdSet().treeModel(1)->indexForNode(h.cd(1).tree.FindNodeByID("D3"))));
        QCOMPARE(h.treeText(0), ctrl ? firstTree : QStringLiteral("Untitled1:R"));
        QCOMPARE(h.rowIds(0), ctrl ? (QStringList{"S30", "S40"}) : QStringList());
        QCOMPARE(h.dialogs.kinds(), QStringList());
        // The next directory of each CD is numbered on from its own.
        h.makeDirectory(QStringLiteral("next"));
        QCOMPARE(h.childNamed(h.cd(1).tree.FindNodeByID("D2"), "Next")->id(), QByteArray("D4"));
    }

    void refusedTitlesStay_data()
    {
        QTest::addColumn<bool>("treeMode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        // List mode: DOOM and ADOBE DOCS dragged to a CD holding DOOM.
        QTest::newRow("list: a duplicate") << false << QStringLiteral("\"DOOM\" already  exists !!!")
                                           << QStringLiteral("Untitled2:R{DOOM:S30,ADOBE DOCS:S10}")
                                           << QStringLiteral("Untitled1:R{DOOM:S30,alpha:S40}");
        // Tree mode: Games {DOOM, ADOBE DOCS} dragged to a CD holding DOOM.
        QTest::newRow("tree: a duplicate inside a directory")
            << true << QStringLiteral("\"DOOM\" already  exists !!!")
            << QStringLiteral("Untitled2:R{DOOM:S30,Games:D1{ADOBE DOCS:S10}}")
            << QStringLiteral("Untitled1:R{Games:D1{DOOM:S30},alpha:S40}");
    }
    void refusedTitlesStay()
    {
        QFETCH(bool, treeMode);
        QFETCH(QString, message);
        QFETCH(QString, target);
        QFETCH(QString, source);
        MainWindowHarness h(m_fx->folder());
        h.clickTab(1);
        h.add({RowDOOM});
        h.clickTab(0);
        QByteArray dragged = "S10";
        if (treeMode) {
            h.click("btnTree");
            h.makeDirectory(QStringLiteral("games"));
            h.selectNode(h.childNamed(h.cd().tree.root(), "Games"));
            h.add({RowDOOM});
            h.selectNode(h.childNamed(h.cd().tree.root(), "Games"));
            h.add({RowAdobe});
            h.selectNode(h.cd().tree.root());
            h.add({RowAlpha});
            h.selectNode(h.cd().tree.FindNodeByID("D1"));
            dragged = "D1";
        } else {
            h.add({RowDOOM, RowAdobe, RowAlpha});
            h.selectRowsById({"S30", "S10"});
        }
        h.dialogs.clear();

        DropPlan plan;
        dragFrom(h, dragged, plan);
        QVERIFY(plan.dropped);
        QCOMPARE(h.dialogs.kinds(), (QStringList{"beep", "error"}));
        QCOMPARE(h.dialogs.texts(QStringLiteral("error")), QStringList{message});
        QCOMPARE(h.treeText(1), target);
        QCOMPARE(h.treeText(0), source);
        QCOMPARE(h.rowIds(0), (QStringList{"S30", "S40"}));
        // The source's undo puts back what went.
        h.clickTab(0);
        h.click("actUndo");
        QCOMPARE(h.rowIds(0), (QStringList{"S10", "S30", "S40"}));
    }

    void titlesRefusedUnderATitle_data()
    {
        QTest::addColumn<QByteArray>("dragged");
        QTest::addColumn<QString>("message");
        QTest::newRow("a title") << QByteArray("S40") << QStringLiteral("Cannot add software in another software !!!");
        QTest::newRow("a directory") << QByteArray("D1")
                                     << QStringLiteral("Cannot create directory inside software !!!");
    }
    void titlesRefusedUnderATitle()
    {
        // The target's selected node is a title: nothing goes, nothing leaves.
        QFETCH(QByteArray, dragged);
        QFETCH(QString, message);
        MainWindowHarness h(m_fx->folder());
        h.click("btnTree");
        h.makeDirectory(QStringLiteral("games"));
        h.add({RowAlpha});
        const QString firstTree = h.treeText(0);
        h.clickTab(1);
        h.add({RowDOOM});
        QCOMPARE(h.selectedNodeId(), QByteArray("S30"));
        h.clickTab(0);
        h.selectNode(h.cd().tree.FindNodeByID(dragged));
        h.dialogs.clear();

        DropPlan plan;
        dragFrom(h, dragged, plan);
        QVERIFY(plan.dropped);
        QCOMPARE(h.dialogs.kinds(), (QStringList{"beep", "error"}));
        QCOMPARE(h.dialogs.texts(QStringLiteral("error")), QStringList{message});
        QCOMPARE(h.treeText(1), QStringLiteral("Untitled2:R{DOOM:S30}"));
        QCOMPARE(h.treeText(0), firstTree);
        QCOMPARE(steps(h, 0).size(), 2);
        QCOMPARE(steps(h, 1).size(), 1);
    }

    void dropsWithinOneCDAreAsBefore()
    {
        MainWindowHarness h(m_fx->folder());
        h.add({RowDOOM, RowAdobe});
        h.selectRowsById({"S30"});
        // The list's own titles are not taken back onto it.
        DropPlan onItself = withinFirstCD();
        dragFrom(h, "S30", onItself);
        QVERIFY(!onItself.dropped);
        QCOMPARE(h.rowIds(0), (QStringList{"S10", "S30"}));

        // A node dropped on its own tree moves under the node at the pointer,
        // copy or not; onto its own subtree it is taken and stays.
        h.click("btnTree");
        h.selectNode(h.cd().tree.root());
        h.makeDirectory(QStringLiteral("games"));
        h.selectNode(h.childNamed(h.cd().tree.root(), "Games"));
        h.makeDirectory(QStringLiteral("sub"));
        h.selectNode(h.cd().tree.FindNodeByID("S30"));
        h.dialogs.clear();
        DropPlan move = withinFirstCD("D1");
        dragFrom(h, "S30", move);
        QVERIFY(move.dropped);
        QCOMPARE(h.treeText(), QStringLiteral("Untitled1:R{ADOBE DOCS:S10,Games:D1{Sub:D2,DOOM:S30}}"));
        h.selectNode(h.cd().tree.FindNodeByID("D1"));
        DropPlan intoItself = withinFirstCD("D2");
        dragFrom(h, "D1", intoItself);
        QVERIFY(intoItself.dropped);
        QCOMPARE(h.treeText(), QStringLiteral("Untitled1:R{ADOBE DOCS:S10,Games:D1{Sub:D2,DOOM:S30}}"));
        h.selectNode(h.cd().tree.FindNodeByID("S10"));
        DropPlan copy = withinFirstCD("D2", true);
        dragFrom(h, "S10", copy);
        QVERIFY(copy.dropped);
        QCOMPARE(h.treeText(), QStringLiteral("Untitled1:R{Games:D1{Sub:D2{ADOBE DOCS:S10},DOOM:S30}}"));
        QCOMPARE(h.rowIds(0), (QStringList{"S10", "S30"}));
        QCOMPARE(h.dialogs.kinds(), QStringList());
    }
};

QTEST_MAIN(TestCrossCDDrags)
#include "tst_crosscddrags.moc"
