// Adding, removing, sorting, the list/tree switch and drops on the CD views.
#include "cdharness.h"
#include "core/text/numbers.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace lorvo;
using lorvo::test::CDHarness;

namespace {

// The full text of the message shown when a title is added while another title is selected in the
// tree. treeModeAdds compares it exactly, so the spelling and the three exclamation marks must
// match what the controller reports.
const QString kInsideSoftware = QStringLiteral("Cannot add software in another software !!!");

// The sizes add up to 60, so on a fresh CD of 675 Mb the free space becomes 615. The last argument
// becomes the row's ID with an S in front, so these rows are found as S1, S2 and S3.
std::vector<CDRow> three()
{
    return {CDHarness::software("Alpha", "10.0", 1), CDHarness::software("Beta", "20.0", 2),
            CDHarness::software("Gamma", "30.0", 3)};
}

// Lists the direct children in the order the tree holds them and does not descend further. A title
// inside Games therefore does not show up in the result for the root.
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
    // visualRect is in viewport coordinates, so the click has to go to the viewport and not to the
    // view itself. The row must be laid out and in sight, which is why the caller shows the window
    // and waits for its exposure first.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualRect(index).center());
}

} // namespace

// Each test builds its own CDHarness, so no CD content, selection or recorded dialog carries over
// and the slots don't depend on their order. Most expected numbers start from the 675 Mb capacity
// of a fresh CD, less the sizes that were added.
class TestCDSetEditing : public QObject {
    Q_OBJECT

private slots:
    void addThreeInListMode();
    void addNothing();
    void duplicateIsReportedOthersAdded();
    void sameTitleOnTwoCDs();
    // Qt Test pairs a slot with the one named like it plus _data: the data slot builds the table
    // and the test then runs once for each of its rows. Renaming one without the other breaks the
    // pair.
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
    void dropSources_data();
    void dropSources();
    void foreignDropsRefused();
    void treeMoves();
    void changesKeepSelectionAndExpansion();
};

// A batch is handled as one change: three titles give one freeSpaceRefreshed and one
// titlesChanged, the rows and the tree get the same titles, and the last one added ends up
// selected.
void TestCDSetEditing::addThreeInListMode()
{
    CDHarness h;
    QSignalSpy refreshes(h.controller, &CDSetWidget::freeSpaceRefreshed);
    QSignalSpy changes(h.controller, &CDSetWidget::titlesChanged);
    h.controller->addTitles(three());
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Alpha", "Beta", "Gamma"}));
    QCOMPARE(h.controller->cdSet().listModel(0)->rowCount(), 3);
    QCOMPARE(childTexts(h.cd().tree.root()), (QList<QByteArray>{"Alpha", "Beta", "Gamma"}));
    QCOMPARE(h.selectedTitles(), QList<QByteArray>{"Gamma"});
    QCOMPARE(refreshes.count(), 1);
    // The signal names the CD and carries the free space the label shows.
    QCOMPARE(refreshes.first().at(0).toInt(), 0);
    // Free space travels as an integer count of units, kUnitsPerMb to one Mb, so the comparison is
    // exact: 675 less 10, 20 and 30 leaves 615 Mb. The optional leaves room for a free space that
    // could not be computed.
    QCOMPARE(refreshes.first().at(1).value<std::optional<qint64>>(), std::optional<qint64>(615 * kUnitsPerMb));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().at(0).toInt(), 0);
    QCOMPARE(h.freeText(), QStringLiteral("615"));
    QVERIFY(h.dialogs.calls().isEmpty());
    // The new nodes are visible in the expanded tree.
    QVERIFY(h.tree()->isExpanded(h.controller->cdSet().treeModel(0)->index(0, 0)));
}

// An empty batch has to end before the refresh, otherwise listeners would hear of a change that
// did not take place.
void TestCDSetEditing::addNothing()
{
    CDHarness h;
    QSignalSpy refreshes(h.controller, &CDSetWidget::freeSpaceRefreshed);
    h.controller->addTitles({});
    QCOMPARE(refreshes.count(), 0);
    QVERIFY(h.cd().rows.empty());
}

// A duplicate does not stop the batch. Foo is already on the CD, so it alone is refused with one
// beep and one error, while Bar before it and Baz after it are both added.
void TestCDSetEditing::duplicateIsReportedOthersAdded()
{
    CDHarness h;
    h.controller->addTitles({CDHarness::software("Foo", "1.0", 7)});
    // Forgets whatever the first add recorded, so the exact lists below describe the second batch
    // alone.
    h.dialogs.clear();
    h.controller->addTitles({CDHarness::software("Bar", "1.0", 8), CDHarness::software("Foo", "1.0", 7),
                             CDHarness::software("Baz", "1.0", 9)});
    QCOMPARE(h.dialogs.kinds(), (QStringList{"beep", "error"}));
    // The two blanks between the words belong to the expected text; joining them into one makes
    // the comparison fail.
    QCOMPARE(h.dialogs.texts("error"), QStringList{"\"Foo\" already  exists !!!"});
    // Rows are kept in title order, so both new titles land ahead of Foo. The selection below goes
    // to Baz because it was the last one really added, not because of its place in the list.
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Bar", "Baz", "Foo"}));
    QCOMPARE(h.cd().tree.root()->children().size(), size_t(3));
    QCOMPARE(h.selectedTitles(), QList<QByteArray>{"Baz"});
}

// Duplicates are looked for within one CD. The same title with the same ID goes onto the first and
// the second CD without a dialog, because addTitles works on the current tab and checks that CD
// alone.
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
    // Alpha goes into Games and becomes the selected node. Beta then finds a title selected
    // instead of a directory and is refused, which gives one refusal out of two candidates.
    QTest::newRow("second refused") << 2 << false << QList<QByteArray>{"Alpha"} << 1;
    // Quake is put into Games beforehand and is selected, so both Alpha and Beta are refused and
    // Games still holds Quake alone.
    QTest::newRow("title selected") << 2 << true << QList<QByteArray>{"Quake"} << 2;
}

// In tree mode the selected node decides where a title goes, and it is looked at anew for each
// title of the batch. Since an added title takes over the selection, a batch can place no more
// than its first title in a directory.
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
    // The add itself moves the selection from Games to Quake, and the check confirms it. Without
    // that state the candidates below would be added to Games instead of being refused.
    if (titleSelected) {
        h.controller->addTitles({CDHarness::software("Quake", "5.0", 50)});
        QCOMPARE(h.controller->selectedNode(0)->text, QByteArray("Quake"));
    }
    h.dialogs.clear();
    std::vector<CDRow> rows = three();
    // Cuts the three rows down to the first one or two, so the candidates are Alpha alone or Alpha
    // and Beta.
    rows.resize(size_t(candidates));
    h.controller->addTitles(rows);

    QCOMPARE(childTexts(games), inGames);
    QCOMPARE(h.controller->selectedNode(0)->text, inGames.last());
    QStringList expected;
    // Each refused title gives its own beep followed by its own error. Two refusals are therefore
    // expected as beep, error, beep, error and not as one combined report.
    for (int i = 0; i < refusals; ++i)
        expected << "beep"
                 << "error";
    QCOMPARE(h.dialogs.kinds(), expected);
    QCOMPARE(h.dialogs.texts("error"), QStringList(refusals, kInsideSoftware));
    // A refused title must leave no row behind either. A row without a node would still count
    // against the free space while being absent from the tree.
    QCOMPARE(h.cd().rows.size(), size_t(inGames.size()));
    QVERIFY(h.tree()->isExpanded(h.controller->cdSet().treeModel(0)->indexForNode(games)));
}

// Removing in the list has to take the matching nodes out of the tree wherever they sit. Alpha is
// directly under the root and Beta inside Games, so the removal must find nodes by more than a
// look at the root's children.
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
    // In list mode the tree's selection does not matter. Beta is still the node last selected
    // there, yet Gamma goes straight under the root, as the children checked after the removal
    // show.
    h.controller->addTitles({CDHarness::software("Gamma", "1.0", 3)});
    // 675 less 100.5, 200.25 and 1.0 leaves 373.25. Once Alpha and Beta are gone only Gamma's 1.0
    // counts, which gives the 674 further down.
    QCOMPARE(h.freeText(), QStringLiteral("373.25"));

    // Alpha and Beta (inside Games) selected with the mouse, then Delete.
    CDListModel* model = h.controller->cdSet().listModel(0);
    clickRow(h.list(), model->indexForRow(0));
    clickRow(h.list(), model->indexForRow(1), Qt::ControlModifier);
    QCOMPARE(h.selectedTitles(), (QList<QByteArray>{"Alpha", "Beta"}));
    QSignalSpy refreshes(h.controller, &CDSetWidget::freeSpaceRefreshed);
    QTest::keyClick(h.list(), Qt::Key_Delete);
    QCOMPARE(h.rowTitles(), QList<QByteArray>{"Gamma"});
    QCOMPARE(childTexts(h.cd().tree.root()), (QList<QByteArray>{"Games", "Gamma"}));
    // The directory outlives the titles removed from it: Games stays in the tree, now empty.
    QVERIFY(games->children().empty());
    QCOMPARE(h.freeText(), QStringLiteral("674"));
    // Two titles went with one key press, yet the free space is announced once for the whole
    // removal.
    QCOMPARE(refreshes.count(), 1);

    // Nothing selected: nothing happens, not even a refresh.
    h.list()->clearSelection();
    QTest::keyClick(h.list(), Qt::Key_Delete);
    QCOMPARE(h.rowTitles(), QList<QByteArray>{"Gamma"});
    QCOMPARE(refreshes.count(), 1);
}

// A double click removes the row under the pointer from both the list and the tree. Beta's 20 Mb
// come back, so the free space rises from 615 to 635.
void TestCDSetEditing::removeByDoubleClick()
{
    CDHarness h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    h.controller->addTitles(three());
    const QModelIndex beta = h.controller->cdSet().listModel(0)->indexForRow(1);
    // A real double click begins with the press of a plain click.
    const QPoint at = h.list()->visualRect(beta).center();
    QTest::mouseClick(h.list()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(h.list()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Alpha", "Gamma"}));
    QCOMPARE(childTexts(h.cd().tree.root()), (QList<QByteArray>{"Alpha", "Gamma"}));
    QCOMPARE(h.freeText(), QStringLiteral("635"));
}

// Deletes in the tree from the harmless case to the widest one: the root, a single title, then a
// directory with a nested one. Alpha lies under the root and Beta in Games, inside Sub.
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
    QSignalSpy refreshes(h.controller, &CDSetWidget::freeSpaceRefreshed);

    // The root cannot be removed.
    h.controller->selectNode(0, h.cd().tree.root());
    QTest::keyClick(h.tree(), Qt::Key_Delete);
    // The five nodes are the root, Alpha, Games, Sub and Beta. All are still there and no refresh
    // was sent, so Delete on the root does nothing at all.
    QCOMPARE(h.cd().tree.preorder().size(), size_t(5));
    QCOMPARE(refreshes.count(), 0);

    // A title node takes its row with it.
    h.controller->selectNode(0, h.cd().tree.FindNodeByID("S1"));
    QTest::keyClick(h.tree(), Qt::Key_Delete);
    QCOMPARE(h.rowTitles(), QList<QByteArray>{"Beta"});
    QCOMPARE(h.freeText(), QStringLiteral("655"));
    // The selection falls back to the root, which was the parent of the removed title, so a node
    // stays selected for the next add.
    QCOMPARE(h.controller->selectedNode(0), h.cd().tree.root());

    // A directory takes the rows of every title inside it.
    h.controller->selectNode(0, games);
    // Removes Games, Sub and Beta together, leaving the root as the only node. The pointers games
    // and sub must not be used after this point.
    QTest::keyClick(h.tree(), Qt::Key_Delete);
    QVERIFY(h.cd().rows.empty());
    QCOMPARE(h.cd().tree.preorder().size(), size_t(1));
    QCOMPARE(h.freeText(), QStringLiteral("675"));
    // One refresh for Alpha and one for the whole Games branch; the refused attempt on the root
    // adds none.
    QCOMPARE(refreshes.count(), 2);
}

// Both views turn Space into viewRequested and change nothing on the CD. The tree lies behind the
// list here, but the simulated key is sent straight to the widget, so it still answers.
void TestCDSetEditing::spaceAsksForView()
{
    CDHarness h;
    h.controller->addTitles(three());
    QSignalSpy views(h.controller, &CDSetWidget::viewRequested);
    QTest::keyClick(h.list(), Qt::Key_Space);
    QTest::keyClick(h.tree(), Qt::Key_Space);
    QCOMPARE(views.count(), 2);
    QCOMPARE(h.cd().rows.size(), size_t(3));
}

// A click on a column header sorts the rows and also sets the comparison that later adds follow.
// The Code column is the exception and leaves the comparison as it was.
void TestCDSetEditing::columnClicks()
{
    CDHarness h;
    h.controller->addTitles(
        {CDRow{"alpha", "10.0", "B", "S1"}, CDRow{"ZETA", "9.5", "C", "S2"}, CDRow{"Mid", "100.0", "A", "S3"}});
    h.controller->selectRows(0, {FindRowByID(h.cd().rows, "S2")});
    h.clickColumn(0, CDListModel::Size);
    // Sizes compare as numbers: 9.5, 10.0, 100.0. Compared as text, 9.5 would come last because
    // the character 9 sorts after 1.
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"ZETA", "alpha", "Mid"}));
    QCOMPARE(h.selectedTitles(), QList<QByteArray>{"ZETA"}); // the selection stays with its title
    h.clickColumn(0, CDListModel::Title);
    // Titles compare byte by byte with case counting, so the capitals M and Z come before the
    // small a.
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Mid", "ZETA", "alpha"}));
    h.clickColumn(0, CDListModel::CDName);
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Mid", "alpha", "ZETA"}));
    // Code keeps the comparison in force, and adds follow it.
    h.clickColumn(0, CDListModel::Code);
    QCOMPARE(h.cd().comparison, Comparison::CDName);
    h.controller->addTitles({CDRow{"New", "1.0", "AB", "S4"}});
    // New carries the CD name AB, which falls between A and B, so it is inserted after Mid and
    // before alpha instead of at the end or in title order.
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Mid", "New", "alpha", "ZETA"}));
    QVERIFY(h.dialogs.calls().isEmpty());

    // A size text that is not a number stops the sort with the conversion message.
    h.edit(0, [](DesignedCD& c) { c.rows.push_back(CDRow{"Odd", "n/a", "Z", "S9"}); });
    // Putting the odd row on the CD can itself report the bad size when the free space is worked
    // out again. Clearing here makes sure that the one error expected below comes from the sort.
    h.dialogs.clear();
    h.clickColumn(0, CDListModel::Size);
    QCOMPARE(h.dialogs.texts("error"), QStringList{"'n/a' is not a valid number"});
    // The row pushed to the end is still there, so the failed sort has neither dropped it nor
    // moved it.
    QCOMPARE(h.rowTitles().last(), QByteArray("Odd"));
}

// Switching the view hands the selection over by title: a selected row becomes the selected node
// and the other way round. The mode applies to all three CDs at once, not only to the one on the
// current tab.
void TestCDSetEditing::viewModeCarriesSelection()
{
    CDHarness h;
    h.controller->addTitles(three());
    CDNode* games = h.addDirectory(h.cd().tree.root(), "Games");
    QSignalSpy modes(h.controller, &CDSetWidget::viewModeChanged);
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
    // A directory has no row, so there is nothing to hand over. The list ends up with no selection
    // instead of keeping Gamma from the earlier switch.
    QVERIFY(h.selectedTitles().isEmpty());
    QCOMPARE(modes.count(), 4);
}

// With several rows selected, the signal and the tooltip both describe the first one: rows 0 and 2
// give S1 and Alpha. Clearing the selection sends an empty ID but leaves the tooltip.
void TestCDSetEditing::selectionSignalsAndHints()
{
    CDHarness h;
    h.controller->addTitles(three());
    QSignalSpy lists(h.controller, &CDSetWidget::cdListSelectionChanged);
    QSignalSpy trees(h.controller, &CDSetWidget::cdTreeSelectionChanged);
    h.controller->selectRows(0, {0, 2});
    // Looks at the last signal and not at their number, because selecting several rows may send
    // more than one.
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

// The drop position only has to be acceptable; the target is the node selected in the tree. Games
// is selected and Tools lies under the pointer, so Doom must end up in Games and leave 675 less
// 50, that is 625.
void TestCDSetEditing::dropFromListGoesToSelectedNode()
{
    CDHarness h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    h.controller->setViewMode(ViewMode::Tree);
    CDNode* games = h.addDirectory(h.cd().tree.root(), "Games");
    CDNode* tools = h.addDirectory(h.cd().tree.root(), "Tools");
    h.controller->selectNode(0, games);

    // Dropped over Tools, the titles still go under the selected node.
    CDTreeModel* model = h.controller->cdSet().treeModel(0);
    // packTitleRows hands over a plain pointer that the caller owns, so the smart pointer frees it
    // when the test ends.
    const std::unique_ptr<QMimeData> mime(packTitleRows({CDHarness::software("Doom", "50.0", 42)}));
    const QModelIndex overTools = model->indexForNode(tools);
    // Row and column of -1 with a valid parent are Qt's way of saying that the drop is on the item
    // itself and not between two items.
    QVERIFY(model->canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, overTools));
    QVERIFY(model->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, overTools));
    QVERIFY(h.cd().rows.empty()); // the add runs once the drop has returned
    // Keeps the event loop running until the postponed add has been done; a plain comparison here
    // would still see an empty Games.
    QTRY_COMPARE(childTexts(games), QList<QByteArray>{"Doom"});
    QVERIFY(tools->children().empty());
    QCOMPARE(h.controller->selectedNode(0)->text, QByteArray("Doom"));
    QCOMPARE(h.freeText(), QStringLiteral("625"));

    // Also accepted over the list, anywhere.
    QVERIFY(h.controller->cdSet().listModel(0)->canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, {}));
}

namespace {
// Where the dropped titles of dropSources come from.
enum DropSource { FromCatalogue, FromOtherCD, FromSameCD, FromOtherWindow, FromNoWindow };
} // namespace

void TestCDSetEditing::dropSources_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("adds");
    QTest::newRow("a list of the catalogue") << int(FromCatalogue) << true << true;
    QTest::newRow("another designed CD") << int(FromOtherCD) << true << true;
    // The one source that is refused outright: a CD's own list must not drop onto itself, as its
    // titles are there already.
    QTest::newRow("the same designed CD") << int(FromSameCD) << false << false;
    // Accepting and adding are separate answers. The payload has the right form, so the drop
    // returns true, but its source is not a CD of this window and no title is added.
    QTest::newRow("a designed CD of another window") << int(FromOtherWindow) << true << false;
    QTest::newRow("a designed CD of no window") << int(FromNoWindow) << true << false;
}

void TestCDSetEditing::dropSources()
{
    // Every list's payload is accepted but the CD's own; titles from the
    // catalogue's lists and from the window's other CDs add.
    QFETCH(int, source);
    QFETCH(bool, accepted);
    QFETCH(bool, adds);
    CDHarness h, other;
    const CDRow doom = CDHarness::software("Doom", "50.0", 42);
    // The CD's own list drags its selected row.
    const auto dragOf = [doom](CDHarness& from, int cd) {
        from.controller->setCurrentIndex(cd);
        from.controller->addTitles({doom});
        const CDListModel* model = from.controller->cdSet().listModel(cd);
        return std::unique_ptr<QMimeData>(model->mimeData({model->indexForRow(0)}));
    };
    std::unique_ptr<QMimeData> mime;
    switch (source) {
    case FromCatalogue:
        mime.reset(packTitleRows({doom}));
        break;
    case FromOtherCD:
        mime = dragOf(h, 1);
        break;
    case FromSameCD:
        mime = dragOf(h, 0);
        // Takes Doom off the CD again after the payload was made. Otherwise the final check for an
        // empty list would find the title that dragOf had put there.
        h.controller->removeSelected();
        break;
    case FromOtherWindow:
        mime = dragOf(other, 1);
        break;
    case FromNoWindow:
        // The second argument names CD 1 as the source, but no list of a window produced the
        // payload.
        mime.reset(packTitleRows({doom}, 1));
        break;
    }
    // dragOf may have left another tab in front, so the target CD is made current again before the
    // drop.
    h.controller->setCurrentIndex(0);
    CDListModel* list = h.controller->cdSet().listModel(0);
    QCOMPARE(list->canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, {}), accepted);
    QCOMPARE(list->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, {}), accepted);
    // The add is postponed until after the drop, so the events have to run for the negative cases
    // as well. Without this an empty list would prove nothing.
    QCoreApplication::processEvents();
    QCOMPARE(h.rowTitles(0), adds ? QList<QByteArray>{"Doom"} : QList<QByteArray>{});
}

void TestCDSetEditing::foreignDropsRefused()
{
    CDHarness h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    // Plain text, another CD's root (which never drags), a damaged payload.
    QMimeData text;
    // The text reads like the ID of a title, yet it is refused because the payload lacks the
    // program's own data type.
    text.setText("S1");
    const std::unique_ptr<QMimeData> otherNode(
        h.controller->cdSet().treeModel(1)->mimeData({h.controller->cdSet().treeModel(1)->index(0, 0)}));
    QVERIFY(!otherNode);
    QMimeData damaged;
    damaged.setData(QString::fromLatin1(kTitleRowsMimeType), "garbage");
    CDListModel* list = h.controller->cdSet().listModel(0);
    CDTreeModel* tree = h.controller->cdSet().treeModel(0);
    const QModelIndex root = tree->index(0, 0);
    QVERIFY(!list->canDropMimeData(&text, Qt::CopyAction, -1, -1, {}));
    QVERIFY(!tree->canDropMimeData(&text, Qt::CopyAction, -1, -1, root));
    // The damaged payload has the right type, so the drop is taken and returns true, but no row
    // can be read from it and the CD stays empty.
    QVERIFY(list->dropMimeData(&damaged, Qt::CopyAction, -1, -1, {}));
    QCoreApplication::processEvents();
    QVERIFY(h.cd(0).rows.empty());

    // A drop from outside the program that reaches the viewport is refused there.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h.list(0)->viewport(), &drop);
    QVERIFY(!drop.isAccepted());
}

// Dragging a node within the tree moves that same node object, so the pointers taken below stay
// valid throughout. Moves take effect before the drop returns, unlike title drops, and change no
// row.
void TestCDSetEditing::treeMoves()
{
    CDHarness h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    h.controller->setViewMode(ViewMode::Tree);
    const CDTree& tree = h.cd().tree;
    CDNode* games = h.addDirectory(tree.root(), "Games");
    CDNode* tools = h.addDirectory(tree.root(), "Tools");
    CDNode* sub = h.addDirectory(games, "Sub");
    h.controller->selectNode(0, games);
    h.controller->addTitles({CDHarness::software("Doom", "1.0", 1)});
    h.controller->selectNode(0, tools);
    h.controller->addTitles({CDHarness::software("Doom ", "1.0", 2)}); // same name but for the blank
    CDNode* doom = tree.FindNodeByID("S1");
    CDTreeModel* model = h.controller->cdSet().treeModel(0);
    // A drag of node, dropped on the node target.
    auto payload = [&](const CDNode* node) {
        return std::unique_ptr<QMimeData>(model->mimeData({model->indexForNode(node)}));
    };
    auto accepts = [&](const CDNode* node, const CDNode* target) {
        const auto mime = payload(node);
        return model->canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, model->indexForNode(target));
    };
    auto drop = [&](const CDNode* node, const CDNode* target) {
        const auto mime = payload(node);
        return model->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, model->indexForNode(target));
    };

    QVERIFY(!accepts(doom, games));                   // its own parent
    // Tools holds a title whose name differs only by a trailing blank, and that is enough to count
    // as the same name.
    QVERIFY(!accepts(doom, tools));                   // name taken there
    QVERIFY(!accepts(doom, tree.FindNodeByID("S2"))); // a title
    QVERIFY(!accepts(doom, nullptr));                 // no node under the pointer
    QVERIFY(drop(doom, sub));
    QCOMPARE(doom->parent(), sub);
    QCOMPARE(h.controller->selectedNode(0), doom);
    QVERIFY(h.tree()->isExpanded(model->indexForNode(sub)));

    // The root takes it even though a node of the same name is there.
    QVERIFY(drop(tree.FindNodeByID("S2"), tree.root()));
    QCOMPARE(tree.FindNodeByID("S2")->parent(), tree.root());

    // A directory dropped into its own subdirectory is accepted but stays.
    QVERIFY(drop(games, sub));
    // Moving Games under Sub would make it its own descendant and cut both off from the root, so
    // the tree is left as it was although the drop returned true.
    QCOMPARE(games->parent(), tree.root());
    QCOMPARE(sub->parent(), games);

    // The root itself never drags, and no row changed.
    QVERIFY(!payload(tree.root()));
    QCOMPARE(h.cd().rows.size(), size_t(2));
}

// Changes made in the list must leave the hidden tree as the user left it. The signal spy is
// created after the setup, so it counts only tree selection changes caused by the edits that
// follow.
void TestCDSetEditing::changesKeepSelectionAndExpansion()
{
    CDHarness h;
    h.controller->addTitles(three());
    CDNode* games = h.addDirectory(h.cd().tree.root(), "Games");
    h.controller->setViewMode(ViewMode::Tree);
    h.controller->selectNode(0, games);
    h.controller->addTitles({CDHarness::software("Delta", "1.0", 4)});
    const QModelIndex gamesIndex = h.controller->cdSet().treeModel(0)->indexForNode(games);
    h.tree()->collapse(gamesIndex);
    h.controller->selectNode(0, h.cd().tree.FindNodeByID("S2"));
    h.controller->setViewMode(ViewMode::List);
    h.controller->selectRows(0, {0, 2});

    // Adds and removals elsewhere leave the tree's selection alone, removals
    // its expansion too (an add opens the whole tree, in either mode), and a
    // sort keeps the list's selection on its titles.
    QSignalSpy trees(h.controller, &CDSetWidget::cdTreeSelectionChanged);
    h.controller->addTitles({CDHarness::software("Epsilon", "1.0", 5)});
    QCOMPARE(trees.count(), 0);
    QVERIFY(h.tree()->isExpanded(gamesIndex));
    h.tree()->collapse(gamesIndex);
    // Epsilon has been sorted in among the rows and moved Gamma down, so rows are looked up by ID
    // instead of by the numbers used before.
    h.controller->selectRows(0, {FindRowByID(h.cd().rows, "S1"), FindRowByID(h.cd().rows, "S5")});
    QCOMPARE(trees.count(), 0);
    h.controller->removeSelected();
    QCOMPARE(h.controller->selectedNode(0)->id(), QByteArray("S2"));
    // Taking Alpha out can shift Games to another row, so its index is asked for again; gamesIndex
    // may no longer point at it.
    QVERIFY(!h.tree()->isExpanded(h.controller->cdSet().treeModel(0)->indexForNode(games)));
    QCOMPARE(trees.count(), 0);
    h.controller->selectRows(0, {FindRowByID(h.cd().rows, "S3"), FindRowByID(h.cd().rows, "S4")});
    h.clickColumn(0, CDListModel::Code);
    h.clickColumn(0, CDListModel::Size);
    // By size the rows are Delta 1.0, Beta 20.0 and Gamma 30.0. The selection followed its two
    // titles and skips Beta, which now lies between them.
    QCOMPARE(h.selectedTitles(), (QList<QByteArray>{"Delta", "Gamma"}));

    // A change of a CD on a hidden tab says nothing to the details panel.
    QSignalSpy lists(h.controller, &CDSetWidget::cdListSelectionChanged);
    // Fills the second CD while the first is in front. Neither selection signal may be sent, since
    // the details would then switch to a title the user cannot see.
    h.put(1, h.cd(0));
    QCOMPARE(lists.count(), 0);
    QCOMPARE(trees.count(), 0);
}

QTEST_MAIN(TestCDSetEditing)
#include "tst_cdsetediting.moc"
