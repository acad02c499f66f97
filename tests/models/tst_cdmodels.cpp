/*
 * Checks the list and tree models that present one DesignedCD to Qt views, and the drag payload
 * they exchange. The small CD built by fill() is the shared starting point, and the models read it
 * live. One test changes the core data and watches the row signals, persistent indexes and reset
 * counts that result. The others compare shown data with the core, pack drags and unpack them
 * again, and feed damaged bytes to the reader to see the payload refused.
 */
#include "core/cds/designedcd.h"
#include "core/cds/editrules.h"
#include "core/savedcd/savedcdreader.h"
#include "models/cdmodels.h"
#include "models/icons.h"
#include "models/titlerowsmime.h"

#include <QDataStream>
#include <QMimeData>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace lorvo;

class TestCDModels : public QObject {
    Q_OBJECT

private slots:
    void listShowsRows();
    void listLookups();
    void treeStructureAndLookups();
    void modelTesterOverChanges();
    void dragsNameTheirCD();
    // Qt Test pairs this slot with the test of the same name: it is not run as a test itself but
    // supplies the rows that QFETCH reads.
    void damagedPayloadsRefused_data();
    void damagedPayloadsRefused();
};

namespace {

// QIcon has no equality operator, so icons are compared by the pixels they render at 16 by 16.
QImage picture(const QVariant& icon)
{
    return icon.value<QIcon>().pixmap(16, 16).toImage();
}

// Each title is entered twice, as a row and as a tree node, linked by the same code: "S12" is a
// row and a leaf under Games, "M7" a row and a leaf under the root.
void fill(DesignedCD& cd)
{
    cd.cdLabel = "MYCD";
    cd.tree.CreateRoot(cd.cdLabel);
    CDNode* dir = cd.tree.addChild(cd.tree.root(), "Games", "D1");
    cd.rows = {CDRow{"Caf\xe9", "12.5", "GAMES", "S12"}, CDRow{"Song", "3.0", "MUSIC", "M7"}};
    cd.tree.addChild(dir, "Caf\xe9", "S12");
    cd.tree.addChild(cd.tree.root(), "Song", "M7");
}

} // namespace

void TestCDModels::listShowsRows()
{
    DesignedCD cd;
    fill(cd);
    CDListModel model(cd);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 4);
    const QStringList headers{"Title", "Size", "CD Name", "Code"};
    for (int c = 0; c < 4; ++c)
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), headers[c]);
    // 8-bit titles are shown through the code page.
    QCOMPARE(model.index(0, CDListModel::Title).data().toString(), QString::fromUtf8("Café"));
    QCOMPARE(model.index(0, CDListModel::Size).data().toString(), QStringLiteral("12.5"));
    QCOMPARE(model.index(0, CDListModel::CDName).data().toString(), QStringLiteral("GAMES"));
    QCOMPARE(model.index(1, CDListModel::Code).data().toString(), QStringLiteral("M7"));
    // The role holds combined alignment flags, so the mask leaves only the horizontal part to
    // compare.
    QCOMPARE(model.index(0, CDListModel::Size).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
             int(Qt::AlignRight));
    QCOMPARE(picture(model.index(1, CDListModel::Title).data(Qt::DecorationRole)),
             picture(imageListIcon(kImageMelody)));
    // Without this check the comparison above would also pass if both icons rendered alike, for
    // example blank.
    QVERIFY(picture(imageListIcon(kImageMelody)) != picture(imageListIcon(kImageSoftware)));
}

void TestCDModels::listLookups()
{
    DesignedCD cd;
    fill(cd);
    CDListModel model(cd);
    QCOMPARE(model.rowForIndex(model.indexForRow(1)), 1);
    // With two rows, 2 is the first number past the end.
    QVERIFY(!model.indexForRow(2).isValid());
    QVERIFY(!model.indexForRow(-1).isValid());
    QCOMPARE(model.rowForIndex(QModelIndex()), -1);
}

void TestCDModels::treeStructureAndLookups()
{
    DesignedCD cd;
    fill(cd);
    CDTreeModel model(cd);
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex root = model.index(0, 0);
    QCOMPARE(root.data().toString(), QStringLiteral("MYCD"));
    QCOMPARE(model.rowCount(root), 2);
    const QModelIndex games = model.index(0, 0, root);
    QCOMPARE(games.data().toString(), QStringLiteral("Games"));
    QCOMPARE(model.parent(games), root);
    QCOMPARE(model.index(0, 0, games).data().toString(), QString::fromUtf8("Café"));
    // Goes through every node, root and leaves included, so index and node must map to each other
    // at all depths.
    for (CDNode* node : cd.tree.preorder()) {
        const QModelIndex idx = model.indexForNode(node);
        QCOMPARE(model.nodeForIndex(idx), node);
        QCOMPARE(picture(idx.data(Qt::DecorationRole)), picture(imageListIcon(node->image())));
    }
    QVERIFY(!(model.flags(root) & Qt::ItemIsDragEnabled));
    QVERIFY(model.flags(games) & Qt::ItemIsDragEnabled);
}

void TestCDModels::modelTesterOverChanges()
{
    // Every change of the core passes through the models row by row; only New
    // and Open reset them.
    DesignedCD cd;
    fill(cd);
    // Set before anything is added, so that new rows go to their sorted places instead of simply
    // to the end.
    cd.comparison = Comparison::Title;
    CDListModel list(cd);
    CDTreeModel tree(cd);
    // In QtTest mode a broken model rule, such as a wrong begin/end row signal, fails this test.
    // The testers stay attached through all the changes below.
    QAbstractItemModelTester listTester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester treeTester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy listResets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy treeResets(&tree, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(&tree, &QAbstractItemModel::rowsMoved);

    CDNode* games = cd.tree.root()->children()[0].get();
    const QPersistentModelIndex song(list.indexForRow(1));
    // Alpha becomes row 0 and Zed row 3, around the two old rows, so one insertion signal per row
    // is expected.
    AddToCD(cd, {CDRow{"Alpha", "1.0", "X", "S99"}, CDRow{"Zed", "1.0", "X", "S98"}}, ViewMode::List, nullptr, '.');
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(song.row(), 2); // Alpha went in front of it
    cd.tree.move(cd.tree.FindNodeByID("M7"), games);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(tree.rowCount(tree.indexForNode(games)), 2);
    CreateDirectory(cd, games, "sub");
    cd.tree.rename(games, "Zzz"); // goes after the titles of the root
    QCOMPARE(tree.index(0, 0, tree.index(0, 0)).data().toString(), QStringLiteral("Alpha"));
    // By descending code the order is S99, S98, S12, M7, which puts Song last, at row 3. The
    // persistent index must follow it there.
    QVERIFY(sortRows(cd, Comparison::CodeDescending, '.') == std::nullopt);
    QCOMPARE(song.row(), 3);
    QCOMPARE(song.data().toString(), QStringLiteral("Song"));
    // Rows 0 and 3 are Alpha and Song at this point, so the index kept on Song must turn invalid.
    removeRows(cd, {0, 3});
    QVERIFY(!song.isValid());
    QVERIFY(removeNode(cd, games));
    QCOMPARE(list.rowCount(), int(cd.rows.size()));
    // A branch from another CD comes in node by node and goes out again so.
    const AddReport branch = AddBranchToCD(cd, {{-1, "Moved", "D7"}, {0, "Tune", "M70"}, {0, "Inner", "D8"}},
                                           {CDRow{"Tune", "2.0", "X", "M70"}}, nullptr, '.');
    QCOMPARE(list.rowCount(), int(cd.rows.size()));
    // The 3 matches the nodes Moved, Tune and Inner, not the branch's single title row.
    QCOMPARE(removeMovedBranch(cd, branch.lastAddedNode, branch.placed), size_t(3));
    QCOMPARE(list.rowCount(), int(cd.rows.size()));
    cd.tree.rename(cd.tree.root(), "OTHER");
    QCOMPARE(tree.index(0, 0).data().toString(), QStringLiteral("OTHER"));
    // Has to come before clearCD, which resets both models.
    QCOMPARE(listResets.count(), 0);
    QCOMPARE(treeResets.count(), 0);

    clearCD(cd, "EMPTY");
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(tree.rowCount(tree.index(0, 0)), 0);
    LoadedCD loaded;
    loaded.label = "OPENED";
    loaded.rows = {CDRow{"Caf\xe9", "12.5", "GAMES", "S12"}};
    // The title must land inside Dir: the row count taken below for the root's first child is 1.
    loaded.nodes = {LoadedNode{"D1", "Dir", 0}, LoadedNode{"S12", "Caf\xe9", 1}};
    applyLoadedCD(cd, loaded, '.');
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(tree.rowCount(tree.index(0, 0, tree.index(0, 0))), 1);
    // One reset comes from clearCD and one from applyLoadedCD.
    QCOMPARE(listResets.count(), 2);
    QCOMPARE(treeResets.count(), 2);

    // With no root left, the tree model has no top row, where even an emptied CD still shows one.
    cd.tree.ReleaseTree();
    QCOMPARE(tree.rowCount(), 0);
}

void TestCDModels::dragsNameTheirCD()
{
    DesignedCD cd;
    fill(cd);
    constexpr quint64 kSet = 77;
    CDListModel list(cd, kSet, 1);
    CDTreeModel tree(cd, kSet, 1);
    // Shows the same data as list and differs only in its CD number, so the drop answers below
    // depend on identity, not on content.
    const CDListModel otherList(cd, kSet, 2);

    // The list drags its chosen rows whole, in list order, naming its CD.
    const std::unique_ptr<QMimeData> rows(list.mimeData({list.index(1, 2), list.index(0, 0), list.index(1, 0)}));
    std::optional<TitleRows> payload = unpackTitleRows(rows.get());
    QVERIFY(payload);
    QCOMPARE(payload->sourceCD, 1);
    QCOMPARE(payload->sourceSet, kSet);
    // Row 1 was passed twice and ahead of row 0, yet the payload holds each row once, in list
    // order.
    QCOMPARE(payload->rows, cd.rows);
    QVERIFY(payload->branch.empty());
    QVERIFY(list.flags(list.index(0, 0)) & Qt::ItemIsDragEnabled);
    QCOMPARE(list.supportedDragActions(), Qt::MoveAction | Qt::CopyAction);
    // Not onto its own CD; onto another of the set, and from another set, yes.
    QVERIFY(!list.canDropMimeData(rows.get(), Qt::MoveAction, -1, -1, {}));
    QVERIFY(!tree.canDropMimeData(rows.get(), Qt::MoveAction, -1, -1, tree.index(0, 0)));
    QVERIFY(otherList.canDropMimeData(rows.get(), Qt::MoveAction, -1, -1, {}));
    // The CD number is again 1 but the set differs, so a matching number alone does not make it
    // the same CD.
    QVERIFY(CDListModel(cd, kSet + 1, 1).canDropMimeData(rows.get(), Qt::MoveAction, -1, -1, {}));

    // The tree drags a node with all it holds and the rows of its titles.
    const CDNode* games = cd.tree.root()->children()[0].get();
    const std::unique_ptr<QMimeData> node(tree.mimeData({tree.indexForNode(games)}));
    payload = unpackTitleRows(node.get());
    QVERIFY(payload);
    QCOMPARE(payload->sourceCD, 1);
    QCOMPARE(payload->branch, captureNodes(cd.tree, games));
    QCOMPARE(payload->branchAt, 1);
    // Song lies outside Games, so only the row of Café travels with the node.
    QCOMPARE(payload->rows, std::vector<CDRow>{cd.rows[0]});
    // On its own tree it moves by the tree's rules (its parent is no target).
    QCOMPARE(tree.draggedNode(node.get()), games);
    QVERIFY(!tree.canDropMimeData(node.get(), Qt::MoveAction, -1, -1, tree.index(0, 0)));
    QVERIFY(otherList.canDropMimeData(node.get(), Qt::MoveAction, -1, -1, {}));
}

void TestCDModels::damagedPayloadsRefused_data()
{
    QTest::addColumn<int>("cut");          // bytes cut off the end
    QTest::addColumn<int>("secondParent"); // parent of the branch's second node
    QTest::addColumn<bool>("read");
    QTest::newRow("whole") << 0 << 0 << true;
    QTest::newRow("cut in the branch") << 3 << 0 << false;
    // A negative cut is the number of bytes to keep, here the first 8.
    QTest::newRow("cut at the head") << -8 << 0 << false;
    // Parents are positions in the branch list and must come earlier. The second node is at
    // position 1, so 1 would make it its own parent.
    QTest::newRow("a parent after its child") << 0 << 1 << false;
    // -1 marks the top node, which only the first entry may be.
    QTest::newRow("no parent below the top") << 0 << -1 << false;
}

void TestCDModels::damagedPayloadsRefused()
{
    QFETCH(int, cut);
    QFETCH(int, secondParent);
    QFETCH(bool, read);
    TitleRows sent;
    sent.sourceCD = 2;
    sent.sourceSet = 5;
    sent.rows = {CDRow{"Song", "3.0", "MUSIC", "M7"}};
    sent.branch = {{-1, "Dir", "D1"}, {secondParent, "Song", "M7"}};
    sent.branchAt = 3;
    const std::unique_ptr<QMimeData> mime(packTitleRows(sent));
    const QString type = QString::fromLatin1(kTitleRowsMimeType);
    QByteArray bytes = mime->data(type);
    // For -8 this chops size - 8 bytes, while a cut of 3 chops just 3.
    bytes.chop(cut < 0 ? bytes.size() + cut : cut);
    mime->setData(type, bytes);
    const std::optional<TitleRows> got = unpackTitleRows(mime.get());
    // Damage anywhere refuses the whole payload; the rows before a damaged branch are not handed
    // out.
    QCOMPARE(bool(got), read);
    if (got) {
        QCOMPARE(got->rows, sent.rows);
        QCOMPARE(got->branch, sent.branch);
        QCOMPARE(got->branchAt, 3);
    }
    // The head alone says where it comes from, when there is a whole head.
    QCOMPARE(draggedFromCD(mime.get(), 5, 2), cut >= 0);
    // The sender is CD 2 of set 5, and both numbers have to match: here the CD is wrong, on the
    // next line the set.
    QVERIFY(!draggedFromCD(mime.get(), 5, 1));
    QVERIFY(!draggedFromCD(mime.get(), 0, 2));
}

// Rendering pixmaps needs a GUI application object, which this macro's main() creates. The moc
// output is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCDModels)
#include "tst_cdmodels.moc"
