// Adding, removing, sorting, the list/tree switch and drops on the CD views.
#include "cdharness.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace lorvo;
using lorvo::test::CDHarness;

namespace {

const QString kInsideSoftware = QStringLiteral("Cannot add software in another software !!!");

std::vector<CDRow> three()
{
    return {CDHarness::software("Alpha", "10.0", 1), CDHarness::software("Beta", "20.0", 2),
            CDHarness::software("Gamma", "30.0", 3)};
}

QList<QByteArray> childTexts(const CDNode* parent)
{
    QList<QByteArray> out;
    for (const auto& child : parent->children())
        out.append(child->text);
    return out;
}

// Clicks the centre of a row so the view selects it as a user would.
void clickRow(QTreeView* view, const QModelIndex& index, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualRect(index).center());
}

} // namespace

class TestCDSetEditing : public QObject {
    Q_OBJECT

private slots:
    void addThreeInListMode();
    void addNothing();
    void duplicateIsReportedOthersAdded();
    void sameTitleOnTwoCDs();
    void treeModeAdds_data();
    void treeModeAdds();
    void removeInListMode();
    void removeByDoubleClick();
    void removeInTreeMode();
    void spaceAsksForView();
    void columnClicks();
    void viewModeCarriesSelection();
    void selectionSignalsAndHints();
    void dropFromListGoesToSelectedNode();
    void dropSources();
    void treeMoves();
    void outsideChanges();
};

void TestCDSetEditing::addThreeInListMode()
{
    CDHarness h;
    QSignalSpy refreshes(h.controller.get(), &CDSetController::freeSpaceRefreshed);
    h.controller->addTitles(three());
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Alpha", "Beta", "Gamma"}));
    QCOMPARE(h.controller->listModel(0)->rowCount(), 3);
    QCOMPARE(childTexts(h.cd().tree.root()), (QList<QByteArray>{"Alpha", "Beta", "Gamma"}));
    QCOMPARE(h.selectedTitles(), QList<QByteArray>{"Gamma"});
    QCOMPARE(refreshes.count(), 1);
    QCOMPARE(h.freeText(), QStringLiteral("615"));
    QVERIFY(h.dialogs.calls().isEmpty());
    // The new nodes are visible in the expanded tree.
    QVERIFY(h.tree()->isExpanded(h.controller->treeModel(0)->index(0, 0)));
}

void TestCDSetEditing::addNothing()
{
    CDHarness h;
    QSignalSpy refreshes(h.controller.get(), &CDSetController::freeSpaceRefreshed);
    h.controller->addTitles({});
    QCOMPARE(refreshes.count(), 0);
    QVERIFY(h.cd().rows.empty());
}

void TestCDSetEditing::duplicateIsReportedOthersAdded()
{
    CDHarness h;
    h.controller->addTitles({CDHarness::software("Foo", "1.0", 7)});
    h.dialogs.clear();
    h.controller->addTitles({CDHarness::software("Bar", "1.0", 8), CDHarness::software("Foo", "1.0", 7),
                             CDHarness::software("Baz", "1.0", 9)});
    QCOMPARE(h.dialogs.kinds(), (QStringList{"beep", "error"}));
    QCOMPARE(h.dialogs.texts("error"), QStringList{"\"Foo\" already  exists !!!"});
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Bar", "Baz", "Foo"}));
    QCOMPARE(h.cd().tree.root()->children().size(), size_t(3));
    QCOMPARE(h.selectedTitles(), QList<QByteArray>{"Baz"});
}

void TestCDSetEditing::sameTitleOnTwoCDs()
{
    CDHarness h;
    h.controller->addTitles({CDHarness::software("Foo", "1.0", 7)});
    h.w.pageControl->setCurrentIndex(1);
    h.controller->addTitles({CDHarness::software("Foo", "1.0", 7)});
    QVERIFY(h.dialogs.calls().isEmpty());
    QCOMPARE(h.rowTitles(0), QList<QByteArray>{"Foo"});
    QCOMPARE(h.rowTitles(1), QList<QByteArray>{"Foo"});
}

void TestCDSetEditing::treeModeAdds_data()
{
    QTest::addColumn<int>("candidates");
    QTest::addColumn<bool>("titleSelected");
    QTest::addColumn<QList<QByteArray>>("inGames");
    QTest::addColumn<int>("refusals");
    QTest::newRow("one into a directory") << 1 << false << QList<QByteArray>{"Alpha"} << 0;
    QTest::newRow("second refused") << 2 << false << QList<QByteArray>{"Alpha"} << 1;
    QTest::newRow("title selected") << 2 << true << QList<QByteArray>{"Quake"} << 2;
}

void TestCDSetEditing::treeModeAdds()
{
    QFETCH(int, candidates);
    QFETCH(bool, titleSelected);
    QFETCH(QList<QByteArray>, inGames);
    QFETCH(int, refusals);
    CDHarness h;
    h.controller->setViewMode(ViewMode::Tree);
    CDNode* games = h.addDirectory(h.cd().tree.root(), "Games");
    h.addDirectory(h.cd().tree.root(), "Tools");
    h.controller->selectNode(0, games);
    if (titleSelected) {
        h.controller->addTitles({CDHarness::software("Quake", "5.0", 50)});
        QCOMPARE(h.controller->selectedNode(0)->text, QByteArray("Quake"));
    }
    h.dialogs.clear();
    std::vector<CDRow> rows = three();
    rows.resize(size_t(candidates));
    h.controller->addTitles(rows);

    QCOMPARE(childTexts(games), inGames);
    QCOMPARE(h.controller->selectedNode(0)->text, inGames.last());
    QStringList expected;
    for (int i = 0; i < refusals; ++i)
        expected << "beep"
                 << "error";
    QCOMPARE(h.dialogs.kinds(), expected);
    QCOMPARE(h.dialogs.texts("error"), QStringList(refusals, kInsideSoftware));
    QCOMPARE(h.cd().rows.size(), size_t(inGames.size()));
    QVERIFY(h.tree()->isExpanded(h.controller->treeModel(0)->indexForNode(games)));
}

void TestCDSetEditing::removeInListMode()
{
    CDHarness h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    h.controller->addTitles({CDHarness::software("Alpha", "100.5", 1)});
    h.controller->setViewMode(ViewMode::Tree);
    CDNode* games = h.addDirectory(h.cd().tree.root(), "Games");
    h.controller->selectNode(0, games);
    h.controller->addTitles({CDHarness::software("Beta", "200.25", 2)});
    h.controller->setViewMode(ViewMode::List);
    h.controller->addTitles({CDHarness::software("Gamma", "1.0", 3)});
    QCOMPARE(h.freeText(), QStringLiteral("373.25"));

    // Alpha and Beta (inside Games) selected with the mouse, then Delete.
    CDListModel* model = h.controller->listModel(0);
    clickRow(h.list(), model->indexForRow(0));
    clickRow(h.list(), model->indexForRow(1), Qt::ControlModifier);
    QCOMPARE(h.selectedTitles(), (QList<QByteArray>{"Alpha", "Beta"}));
    QSignalSpy refreshes(h.controller.get(), &CDSetController::freeSpaceRefreshed);
    QTest::keyClick(h.list(), Qt::Key_Delete);
    QCOMPARE(h.rowTitles(), QList<QByteArray>{"Gamma"});
    QCOMPARE(childTexts(h.cd().tree.root()), (QList<QByteArray>{"Games", "Gamma"}));
    QVERIFY(games->children().empty());
    QCOMPARE(h.freeText(), QStringLiteral("674"));
    QCOMPARE(refreshes.count(), 1);

    // Nothing selected: nothing happens, not even a refresh.
    h.list()->clearSelection();
    QTest::keyClick(h.list(), Qt::Key_Delete);
    QCOMPARE(h.rowTitles(), QList<QByteArray>{"Gamma"});
    QCOMPARE(refreshes.count(), 1);
}

void TestCDSetEditing::removeByDoubleClick()
{
    CDHarness h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    h.controller->addTitles(three());
    const QModelIndex beta = h.controller->listModel(0)->indexForRow(1);
    // A real double click begins with the press of a plain click.
    const QPoint at = h.list()->visualRect(beta).center();
    QTest::mouseClick(h.list()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(h.list()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Alpha", "Gamma"}));
    QCOMPARE(childTexts(h.cd().tree.root()), (QList<QByteArray>{"Alpha", "Gamma"}));
    QCOMPARE(h.freeText(), QStringLiteral("635"));
}

void TestCDSetEditing::removeInTreeMode()
{
    CDHarness h;
    h.controller->addTitles({CDHarness::software("Alpha", "10.0", 1)});
    h.controller->setViewMode(ViewMode::Tree);
    CDNode* games = h.addDirectory(h.cd().tree.root(), "Games");
    CDNode* sub = h.addDirectory(games, "Sub");
    h.controller->selectNode(0, sub);
    h.controller->addTitles({CDHarness::software("Beta", "20.0", 2)});
    QCOMPARE(h.freeText(), QStringLiteral("645"));
    QSignalSpy refreshes(h.controller.get(), &CDSetController::freeSpaceRefreshed);

    // The root cannot be removed.
    h.controller->selectNode(0, h.cd().tree.root());
    QTest::keyClick(h.tree(), Qt::Key_Delete);
    QCOMPARE(h.cd().tree.preorder().size(), size_t(5));
    QCOMPARE(refreshes.count(), 0);

    // A title node takes its row with it.
    h.controller->selectNode(0, h.cd().tree.FindNodeByID("S1"));
    QTest::keyClick(h.tree(), Qt::Key_Delete);
    QCOMPARE(h.rowTitles(), QList<QByteArray>{"Beta"});
    QCOMPARE(h.freeText(), QStringLiteral("655"));
    QCOMPARE(h.controller->selectedNode(0), h.cd().tree.root());

    // A directory takes the rows of every title inside it.
    h.controller->selectNode(0, games);
    QTest::keyClick(h.tree(), Qt::Key_Delete);
    QVERIFY(h.cd().rows.empty());
    QCOMPARE(h.cd().tree.preorder().size(), size_t(1));
    QCOMPARE(h.freeText(), QStringLiteral("675"));
    QCOMPARE(refreshes.count(), 2);
}

void TestCDSetEditing::spaceAsksForView()
{
    CDHarness h;
    h.controller->addTitles(three());
    QSignalSpy views(h.controller.get(), &CDSetController::viewRequested);
    QTest::keyClick(h.list(), Qt::Key_Space);
    QTest::keyClick(h.tree(), Qt::Key_Space);
    QCOMPARE(views.count(), 2);
    QCOMPARE(h.cd().rows.size(), size_t(3));
}

void TestCDSetEditing::columnClicks()
{
    CDHarness h;
    h.controller->addTitles(
        {CDRow{"alpha", "10.0", "B", "S1"}, CDRow{"ZETA", "9.5", "C", "S2"}, CDRow{"Mid", "100.0", "A", "S3"}});
    h.controller->selectRows(0, {FindRowByID(h.cd().rows, "S2")});
    h.controller->columnClicked(0, CDListModel::Size);
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"ZETA", "alpha", "Mid"}));
    QCOMPARE(h.selectedTitles(), QList<QByteArray>{"ZETA"}); // the selection stays with its title
    h.controller->columnClicked(0, CDListModel::Title);
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Mid", "ZETA", "alpha"}));
    h.controller->columnClicked(0, CDListModel::CDName);
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Mid", "alpha", "ZETA"}));
    // Code keeps the comparison in force, and adds follow it.
    h.controller->columnClicked(0, CDListModel::Code);
    QCOMPARE(h.cd().comparison, Comparison::CDName);
    h.controller->addTitles({CDRow{"New", "1.0", "AB", "S4"}});
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Mid", "New", "alpha", "ZETA"}));
    QVERIFY(h.dialogs.calls().isEmpty());

    // A size text that is not a number stops the sort with the conversion message.
    h.cd().rows.push_back(CDRow{"Odd", "n/a", "Z", "S9"});
    h.controller->refreshCD(0);
    h.dialogs.clear();
    h.controller->columnClicked(0, CDListModel::Size);
    QCOMPARE(h.dialogs.texts("error"), QStringList{"'n/a' is not a valid number"});
    QCOMPARE(h.rowTitles().last(), QByteArray("Odd"));
}

void TestCDSetEditing::viewModeCarriesSelection()
{
    CDHarness h;
    h.controller->addTitles(three());
    CDNode* games = h.addDirectory(h.cd().tree.root(), "Games");
    QSignalSpy modes(h.controller.get(), &CDSetController::viewModeChanged);
    h.controller->selectRows(0, {1});

    h.controller->setViewMode(ViewMode::Tree);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(h.w.stacks[size_t(i)]->currentWidget(), h.tree(i));
    QCOMPARE(h.controller->selectedNode(0)->text, QByteArray("Beta"));

    h.controller->selectNode(0, h.cd().tree.FindNodeByID("S3"));
    h.controller->setViewMode(ViewMode::List);
    QCOMPARE(h.w.stacks[0]->currentWidget(), h.list(0));
    QCOMPARE(h.selectedTitles(), QList<QByteArray>{"Gamma"});

    h.controller->setViewMode(ViewMode::Tree);
    h.controller->selectNode(0, games);
    h.controller->setViewMode(ViewMode::List);
    QVERIFY(h.selectedTitles().isEmpty());
    QCOMPARE(modes.count(), 4);
}

void TestCDSetEditing::selectionSignalsAndHints()
{
    CDHarness h;
    h.controller->addTitles(three());
    QSignalSpy lists(h.controller.get(), &CDSetController::cdListSelectionChanged);
    QSignalSpy trees(h.controller.get(), &CDSetController::cdTreeSelectionChanged);
    h.controller->selectRows(0, {0, 2});
    QVERIFY(!lists.isEmpty());
    QCOMPARE(lists.last().at(0).toByteArray(), QByteArray("S1"));
    QCOMPARE(h.list()->toolTip(), QStringLiteral("Alpha"));
    h.list()->clearSelection();
    QCOMPARE(lists.last().at(0).toByteArray(), QByteArray());
    QCOMPARE(h.list()->toolTip(), QStringLiteral("Alpha")); // kept with nothing selected

    h.controller->selectNode(0, h.cd().tree.FindNodeByID("S2"));
    QCOMPARE(trees.last().at(0).toByteArray(), QByteArray("S2"));
    QCOMPARE(h.tree()->toolTip(), QStringLiteral("Beta"));
    h.tree()->clearSelection();
    QCOMPARE(h.tree()->toolTip(), QStringLiteral("Beta"));
}

void TestCDSetEditing::dropFromListGoesToSelectedNode()
{
    CDHarness h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    QTreeView lvMain;
    lvMain.setObjectName("lvMain");
    int adds = 0;
    h.controller->registerDragSource("lvMain", [&](QAbstractItemView* source) {
        QCOMPARE(source, &lvMain);
        ++adds;
        h.controller->addTitles({CDHarness::software("Doom", "50.0", 42)});
    });
    h.controller->setViewMode(ViewMode::Tree);
    CDNode* games = h.addDirectory(h.cd().tree.root(), "Games");
    CDNode* tools = h.addDirectory(h.cd().tree.root(), "Tools");
    h.controller->selectNode(0, games);

    const QPoint overTools = h.tree()->visualRect(h.controller->treeModel(0)->indexForNode(tools)).center();
    QVERIFY(h.controller->dropAccepted(h.tree(), &lvMain, overTools));
    QVERIFY(h.controller->dropOn(h.tree(), &lvMain, overTools));
    QTRY_COMPARE(adds, 1);
    QCOMPARE(childTexts(games), QList<QByteArray>{"Doom"});
    QVERIFY(tools->children().empty());
    QCOMPARE(h.controller->selectedNode(0)->text, QByteArray("Doom"));
    QCOMPARE(h.freeText(), QStringLiteral("625"));

    // Also accepted over the list, anywhere.
    QVERIFY(h.controller->dropAccepted(h.list(), &lvMain, QPoint(1, 1)));
}

void TestCDSetEditing::dropSources()
{
    CDHarness h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    QTreeView other;
    other.setObjectName("lvOther");
    QWidget notAView;
    int adds = 0;
    h.controller->registerDragSource("lvMain", [&](QAbstractItemView*) { ++adds; });

    // Another list view is accepted but adds nothing; a widget that is no list is refused.
    QVERIFY(h.controller->dropOn(h.list(), &other, QPoint(5, 5)));
    QVERIFY(!h.controller->dropAccepted(h.list(), &notAView, QPoint(5, 5)));
    QVERIFY(!h.controller->dropAccepted(h.list(), nullptr, QPoint(5, 5)));
    // A CD tree's node does not go onto a list.
    QVERIFY(!h.controller->dropAccepted(h.list(), h.tree(), QPoint(5, 5)));
    QCoreApplication::processEvents();
    QCOMPARE(adds, 0);

    // A drop that comes from outside the program reaches the view's viewport and is refused there.
    QMimeData mime;
    mime.setText("S1");
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h.list()->viewport(), &drop);
    QVERIFY(!drop.isAccepted());
    QVERIFY(h.cd().rows.empty());
}

void TestCDSetEditing::treeMoves()
{
    CDHarness h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    h.controller->setViewMode(ViewMode::Tree);
    CDTree& tree = h.cd().tree;
    CDNode* games = h.addDirectory(tree.root(), "Games");
    CDNode* tools = h.addDirectory(tree.root(), "Tools");
    CDNode* sub = h.addDirectory(games, "Sub");
    h.controller->selectNode(0, games);
    h.controller->addTitles({CDHarness::software("Doom", "1.0", 1)});
    h.controller->selectNode(0, tools);
    h.controller->addTitles({CDHarness::software("Doom ", "1.0", 2)}); // same name but for the blank
    CDNode* doom = tree.FindNodeByID("S1");
    CDTreeModel* model = h.controller->treeModel(0);
    auto at = [&](const CDNode* node) { return h.tree()->visualRect(model->indexForNode(node)).center(); };

    h.controller->selectNode(0, doom);
    QVERIFY(!h.controller->dropAccepted(h.tree(), h.tree(), at(games)));                   // its own parent
    QVERIFY(!h.controller->dropAccepted(h.tree(), h.tree(), at(tools)));                   // name taken there
    QVERIFY(!h.controller->dropAccepted(h.tree(), h.tree(), at(tree.FindNodeByID("S2")))); // a title
    QVERIFY(!h.controller->dropAccepted(h.tree(), h.tree(), QPoint(5, h.tree()->viewport()->height() - 2)));
    QVERIFY(h.controller->dropOn(h.tree(), h.tree(), at(sub)));
    QCOMPARE(doom->parent(), sub);
    QCOMPARE(h.controller->selectedNode(0), doom);
    QVERIFY(h.tree()->isExpanded(model->indexForNode(sub)));

    // The root takes it even though a node of the same name is there.
    h.controller->selectNode(0, tree.FindNodeByID("S2"));
    QVERIFY(h.controller->dropOn(h.tree(), h.tree(), at(tree.root())));
    QCOMPARE(tree.FindNodeByID("S2")->parent(), tree.root());

    // A directory dropped into its own subdirectory is accepted but stays.
    h.controller->selectNode(0, games);
    QVERIFY(h.controller->dropOn(h.tree(), h.tree(), at(sub)));
    QCOMPARE(games->parent(), tree.root());
    QCOMPARE(sub->parent(), games);

    // The root itself never moves, and no row changed.
    h.controller->selectNode(0, tree.root());
    QVERIFY(!h.controller->dropAccepted(h.tree(), h.tree(), at(tools)));
    QCOMPARE(h.cd().rows.size(), size_t(2));
}

void TestCDSetEditing::outsideChanges()
{
    CDHarness h;
    h.controller->addTitles(three());
    h.controller->selectNode(0, h.cd().tree.FindNodeByID("S2"));
    h.controller->selectRows(0, {0, 2});

    // A sort for saving keeps the list's selection.
    h.controller->modifyCD(0, [](DesignedCD& c) { sortRows(c, Comparison::CodeDescending, '.'); });
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Gamma", "Beta", "Alpha"}));
    QCOMPARE(h.selectedTitles(), (QList<QByteArray>{"Gamma", "Alpha"}));

    // An open replaces everything: the old nodes are gone, the node of the
    // same ID is selected again in the new tree.
    DesignedCD& c = h.cd();
    c.rows = {CDHarness::software("Beta", "20.0", 2), CDHarness::software("Omega", "1.0", 9)};
    c.tree.ResetTree("OPENED");
    CDNode* dir = c.tree.addChild(c.tree.root(), "Dir", "D4");
    c.tree.addChild(dir, "Beta", "S2");
    c.tree.addChild(c.tree.root(), "Omega", "S9");
    c.cdLabel = "OPENED";
    c.cdCapacity = 700;
    c.cdFileName = "/tmp/opened.lrv";
    QSignalSpy lists(h.controller.get(), &CDSetController::cdListSelectionChanged);
    h.controller->refreshCD(0);
    QCOMPARE(h.controller->selectedNode(0), c.tree.FindNodeByID("S2"));
    QVERIFY(h.selectedTitles().isEmpty());
    QCOMPARE(lists.last().at(0).toByteArray(), QByteArray());
    QCOMPARE(h.tabCaption(0), QStringLiteral("OPENED"));
    QCOMPARE(h.w.efLabel->text(), QStringLiteral("OPENED"));
    QCOMPARE(h.w.efCapacity->Value(), 700);
    QCOMPARE(h.freeText(), QStringLiteral("679"));
    QCOMPARE(h.w.statusFilePanel->text(), QStringLiteral("/tmp/opened.lrv"));
    QCOMPARE(h.controller->treeModel(0)->rowCount(h.controller->treeModel(0)->index(0, 0)), 2);
}

QTEST_MAIN(TestCDSetEditing)
#include "tst_cdsetediting.moc"
