/*
 * Checks the editing rules that keep a CD's row list and its directory tree in step: adding
 * titles, removing rows or nodes, moving branches between CDs and renaming directories. The tests
 * build a CD with setUp or setUpSource, apply one rule and compare the rows through rowIds and the
 * tree through shape. A shape such as R[D1[S1],S2] nests IDs in brackets under the root R; D marks
 * a directory, S and M mark titles. After most kinds of edit inStep confirms that rows and title
 * nodes still match, and changes in the live node count show that removed nodes were freed.
 */
#include "core/cds/editrules.h"
#include "core/text/numbers.h"
#include "treeshape.h"

#include <QTest>

using namespace lorvo;
using lorvo::test::shape;

namespace {

QByteArray rowIds(const DesignedCD& cd)
{
    QByteArrayList out;
    for (const CDRow& r : cd.rows)
        out << r.id;
    return out.join(',');
}

// The default size of 100.0 lets a test work out free space from the number of rows. The title
// text is derived from the ID, so refusals and node texts can be predicted.
CDRow title(const QByteArray& id, QByteArray size = "100.0")
{
    return CDRow{"Title " + id, std::move(size), "CD0001", id};
}

std::vector<CDRow> titles(const QByteArrayList& ids)
{
    std::vector<CDRow> out;
    for (const QByteArray& id : ids)
        out.push_back(title(id));
    return out;
}

// Every row has its node and every title node has its row.
bool inStep(const DesignedCD& cd)
{
    // Rows and nodes are matched by ID in both directions, not counted. A test that repeats an ID
    // has to compare the row list and the shape itself.
    for (const CDRow& r : cd.rows) {
        if (!cd.tree.FindNodeByID(r.id))
            return false;
    }
    // The root and the directories have no row, so containers are skipped.
    for (const CDNode* n : cd.tree.preorder()) {
        if (!n->isContainer() && !IsOnCD(cd.rows, n->id()))
            return false;
    }
    return true;
}

// A CD holding the given titles directly under the root and a directory "Games" (D1).
void setUp(DesignedCD& cd, const QByteArrayList& existing = {})
{
    // The label has to be set before the tree is reset, because it becomes the text of the new
    // root.
    cd.cdLabel = "Untitled1";
    cd.cdCapacity = 675;
    cd.tree.ResetTree(cd.cdLabel);
    // Drawing the number from the tree leaves the counter at 1, so the next directory made this
    // way is D2.
    cd.tree.addChild(cd.tree.root(), "Games", "D" + QByteArray::number(cd.tree.nextDirectoryNumber()));
    for (const QByteArray& id : existing) {
        // Row and node are added by hand, so the starting state does not rest on AddToCD, the
        // function that many of the tests check.
        insertRow(cd, title(id), '.');
        cd.tree.addChild(cd.tree.root(), "Title " + id, id);
    }
}

QByteArray refusals(const AddReport& r)
{
    // The refusals are listed in the order they were reported, so a test also fixes that order.
    QByteArrayList out;
    for (const AddRefusal& f : r.refusals) {
        switch (f.reason) {
        case AddRefusal::Duplicate:
            out << "dup:" + f.title;
            break;
        case AddRefusal::InsideSoftware:
            out << "inside:" + f.title;
            break;
        case AddRefusal::DirectoryInsideSoftware:
            out << "dirinside:" + f.title;
            break;
        }
    }
    return out.join(',');
}

// A CD that titles are dragged from: R[D1 Tools[S1,D2 Sub[M3]],S4,D3 Empty,D4 Games[S5]].
void setUpSource(DesignedCD& cd)
{
    cd.cdLabel = "Source";
    cd.tree.ResetTree(cd.cdLabel);
    CDTree& t = cd.tree;
    // The number is drawn at the moment of the call, so the order of the calls below decides the
    // IDs: Tools D1, Sub D2, Empty D3, Games D4. Reordering them would break the tables that use
    // this CD.
    const auto directory = [&t](CDNode* parent, const char* name) {
        return t.addChild(parent, name, "D" + QByteArray::number(t.nextDirectoryNumber()));
    };
    CDNode* tools = directory(t.root(), "Tools");
    // Titles are added one per call, because in tree mode an added title becomes the target for
    // the next one in the same call.
    AddToCD(cd, titles({"S1"}), ViewMode::Tree, tools, '.');
    AddToCD(cd, titles({"M3"}), ViewMode::Tree, directory(tools, "Sub"), '.');
    AddToCD(cd, titles({"S4"}), ViewMode::List, nullptr, '.');
    directory(t.root(), "Empty");
    // This directory has the same name as the one setUp creates; the name clash in addBranch_data
    // depends on it.
    AddToCD(cd, titles({"S5"}), ViewMode::Tree, directory(t.root(), "Games"), '.');
}

// Writes one digit per node of a branch, in tree order, with 1 for a node that was placed.
QByteArray placedText(const std::vector<bool>& placed)
{
    QByteArray out;
    for (bool p : placed)
        out += p ? '1' : '0';
    return out;
}

} // namespace

class TstEditRules : public QObject {
    Q_OBJECT

private slots:
    void addToCD_data();
    void addToCD();
    void addThreeInListMode();
    void addKeepingTheTarget();
    void sameTitleOnTwoCDs();
    void addWithoutRootGivesRoot();
    void addedRowTakesItsSortedPlace();
    void removeRows_data();
    void removeRows();
    void rowsSharingAnIdTakeOneNodeEach();
    void removeNode_data();
    void removeNode();
    void removeNodeRefusesRootAndStrangers();
    void addBranch_data();
    void addBranch();
    void removeMovedBranch_data();
    void removeMovedBranch();
    void renameDirectory_data();
    void renameDirectory();
    void renameRefusesAllButDirectories();
};

void TstEditRules::addToCD_data()
{
    QTest::addColumn<bool>("treeMode");
    QTest::addColumn<QByteArrayList>("existing"); // titles under the root before the add
    QTest::addColumn<QByteArray>("selected");     // ID of the selected node; empty for none
    QTest::addColumn<QByteArrayList>("candidates");
    QTest::addColumn<QByteArray>("refused");
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QByteArray>("lastAdded");

    // A duplicate does not stop the add: S1 and S3 still go in, behind the S2 that was there.
    QTest::newRow("list: duplicate refused, others added")
        << false << QByteArrayList{"S2"} << QByteArray() << QByteArrayList{"S1", "S2", "S3"}
        << QByteArray("dup:Title S2") << QByteArray("R[D1,S2,S1,S3]") << QByteArray("S3");
    // Titles added earlier in the same call count as being on the CD, so the second S5 is refused.
    QTest::newRow("list: same title twice in one add")
        << false << QByteArrayList{} << QByteArray() << QByteArrayList{"S5", "S5"} << QByteArray("dup:Title S5")
        << QByteArray("R[D1,S5]") << QByteArray("S5");
    // The whole ID decides what is a duplicate, letter included, unlike the comparison by code,
    // which looks at the number alone.
    QTest::newRow("list: S12 and M12 are different titles")
        << false << QByteArrayList{"S12"} << QByteArray() << QByteArrayList{"M12"} << QByteArray()
        << QByteArray("R[D1,S12,M12]") << QByteArray("M12");
    QTest::newRow("list: selection plays no part")
        << false << QByteArrayList{} << QByteArray("D1") << QByteArrayList{"S1"} << QByteArray()
        << QByteArray("R[D1,S1]") << QByteArray("S1");
    QTest::newRow("tree: into the selected directory")
        << true << QByteArrayList{"S2"} << QByteArray("D1") << QByteArrayList{"S1"} << QByteArray()
        << QByteArray("R[D1[S1],S2]") << QByteArray("S1");
    // The target moves to each added title. S1 goes into D1 and becomes the target, so S2 and M3
    // would land inside a title and are refused.
    QTest::newRow("tree: second title refused inside the first")
        << true << QByteArrayList{} << QByteArray("D1") << QByteArrayList{"S1", "S2", "M3"}
        << QByteArray("inside:Title S2,inside:Title M3") << QByteArray("R[D1[S1]]") << QByteArray("S1");
    // A refused duplicate leaves the target alone, so S1 still goes into D1.
    QTest::newRow("tree: a duplicate does not move the target")
        << true << QByteArrayList{"S2"} << QByteArray("D1") << QByteArrayList{"S2", "S1"} << QByteArray("dup:Title S2")
        << QByteArray("R[D1[S1],S2]") << QByteArray("S1");
    // Nothing is added, so the last added ID stays empty and the last added node null, although
    // two refusals are reported.
    QTest::newRow("tree: title node selected refuses all")
        << true << QByteArrayList{"S2"} << QByteArray("S2") << QByteArrayList{"S1", "S3"}
        << QByteArray("inside:Title S1,inside:Title S3") << QByteArray("R[D1,S2]") << QByteArray();
    QTest::newRow("tree: root selected") << true << QByteArrayList{} << QByteArray("R") << QByteArrayList{"M7"}
                                         << QByteArray() << QByteArray("R[D1,M7]") << QByteArray("M7");
    QTest::newRow("tree: nothing selected adds under root")
        << true << QByteArrayList{} << QByteArray() << QByteArrayList{"S1"} << QByteArray() << QByteArray("R[D1,S1]")
        << QByteArray("S1");
    QTest::newRow("no candidates") << true << QByteArrayList{"S2"} << QByteArray("D1") << QByteArrayList{}
                                   << QByteArray() << QByteArray("R[D1,S2]") << QByteArray();
}

void TstEditRules::addToCD()
{
    QFETCH(bool, treeMode);
    QFETCH(QByteArrayList, existing);
    QFETCH(QByteArray, selected);
    QFETCH(QByteArrayList, candidates);
    QFETCH(QByteArray, refused);
    QFETCH(QByteArray, tree);
    QFETCH(QByteArray, lastAdded);

    DesignedCD cd;
    setUp(cd, existing);
    CDNode* sel = selected.isEmpty() ? nullptr : cd.tree.FindNodeByID(selected);
    // A mistyped ID in the table must fail here instead of passing as "nothing selected".
    QVERIFY(selected.isEmpty() || sel);

    const AddReport report = AddToCD(cd, titles(candidates), treeMode ? ViewMode::Tree : ViewMode::List, sel, '.');
    QCOMPARE(refusals(report), refused);
    QCOMPARE(shape(cd.tree), tree);
    QCOMPARE(report.lastAddedId, lastAdded);
    // The report must point at the node in this CD's tree, not merely name the right ID.
    QCOMPARE(report.lastAddedNode, lastAdded.isEmpty() ? nullptr : cd.tree.FindNodeByID(lastAdded));
    // The count has to equal the growth of the row list, so refused candidates must not be
    // counted.
    QCOMPARE(report.added, int(cd.rows.size() - size_t(existing.size())));
    QVERIFY(inStep(cd));
}

void TstEditRules::addThreeInListMode()
{
    DesignedCD cd;
    setUp(cd);
    // The sizes add up to 700.75 against a capacity of 675. That leaves -25.75 MB, or -257500 at
    // 10000 units per MB.
    const AddReport report = AddToCD(cd, {title("S1", "100.5"), title("S2", "200.25"), title("S3", "400.0")},
                                     ViewMode::List, cd.tree.root(), '.');
    QCOMPARE(report.added, 3);
    QVERIFY(report.refusals.empty());
    QCOMPARE(rowIds(cd), QByteArray("S1,S2,S3"));
    QCOMPARE(shape(cd.tree), QByteArray("R[D1,S1,S2,S3]"));
    QCOMPARE(report.lastAddedId, QByteArray("S3"));
    const CDNode* node = cd.tree.FindNodeByID("S2");
    QCOMPARE(node->text, QByteArray("Title S2"));
    QCOMPARE(node->image(), kImageSoftware);
    // The add does not check the capacity: the CD may be overfull.
    QCOMPARE(FreeSpace(cd.rows, qint64(cd.cdCapacity) * kUnitsPerMb, '.').value(), std::optional<qint64>(-257500));
}

void TstEditRules::addKeepingTheTarget()
{
    // Every candidate goes into the directory; duplicates are still refused.
    DesignedCD cd;
    setUp(cd);
    // With AddTarget::Keep the target stays D1 after each title, so S1, S2 and S3 become siblings.
    // Without it S2 and S3 would be refused as lying inside S1.
    const AddReport report =
        AddToCD(cd, titles({"S1", "S2", "S1", "S3"}), ViewMode::Tree, cd.tree.FindNodeByID("D1"), '.', AddTarget::Keep);
    QCOMPARE(report.added, 3);
    QCOMPARE(refusals(report), QByteArray("dup:Title S1"));
    QCOMPARE(shape(cd.tree), QByteArray("R[D1[S1,S2,S3]]"));
    QVERIFY(inStep(cd));
}

void TstEditRules::sameTitleOnTwoCDs()
{
    DesignedCD cd1, cd2;
    setUp(cd1);
    setUp(cd2);
    // Duplicates are judged per CD, so the same title can go on both.
    QCOMPARE(AddToCD(cd1, titles({"S7"}), ViewMode::List, nullptr, '.').added, 1);
    QCOMPARE(AddToCD(cd2, titles({"S7"}), ViewMode::List, nullptr, '.').added, 1);
    // A node of the other CD's tree is no selection here.
    CDNode* foreignDir = cd1.tree.FindNodeByID("D1");
    // The foreign directory is treated like no selection: S8 goes under the root of cd2. Both CDs
    // have a D1, so matching by ID would wrongly put it into the directory there.
    QCOMPARE(AddToCD(cd2, titles({"S8"}), ViewMode::Tree, foreignDir, '.').added, 1);
    QCOMPARE(shape(cd1.tree), QByteArray("R[D1,S7]"));
    QCOMPARE(shape(cd2.tree), QByteArray("R[D1,S7,S8]"));
}

void TstEditRules::addWithoutRootGivesRoot()
{
    DesignedCD cd;
    // The tree is left without a root on purpose; AddToCD has to create one and take its text from
    // this label.
    cd.cdLabel = "Untitled3";
    const AddReport report = AddToCD(cd, titles({"S1"}), ViewMode::Tree, nullptr, '.');
    QCOMPARE(report.added, 1);
    QCOMPARE(shape(cd.tree), QByteArray("R[S1]"));
    QCOMPARE(cd.tree.root()->text, QByteArray("Untitled3"));
}

void TstEditRules::addedRowTakesItsSortedPlace()
{
    DesignedCD cd;
    setUp(cd);
    // The add sorts rows by the CD's comparison. S2 and S4 share size 9.5 and keep their adding
    // order, followed by 10.0 and 650.0.
    cd.comparison = Comparison::Size;
    AddToCD(cd, {title("S1", "10.0"), title("S2", "9.5"), title("S3", "650.0"), title("S4", "9.5")}, ViewMode::List,
            nullptr, '.');
    QCOMPARE(rowIds(cd), QByteArray("S2,S4,S1,S3"));
    // The tree keeps the order of adding.
    QCOMPARE(shape(cd.tree), QByteArray("R[D1,S1,S2,S3,S4]"));
}

void TstEditRules::removeRows_data()
{
    // CD: R[D1[D2[S2]],S1,S3]; rows in title order S1,S2,S3, plus S9 with no node.
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QByteArray>("tree");
    // Counts the nodes freed, which can be fewer than the rows removed.
    QTest::addColumn<int>("released");

    // Indexes 0 and 1 are S1 under the root and S2 two directories down. D2 stays although it is
    // now empty.
    QTest::newRow("two rows, nodes anywhere")
        << QList<int>{0, 1} << QByteArray("S3,S9") << QByteArray("R[D1[D2],S3]") << 2;
    // The indexes refer to the list as it was before the call, in any order, and a repeat counts
    // once. Here S3 and S1 go; if index 2 were applied again after the first removal, S9 would go
    // too.
    QTest::newRow("order and repeats of indexes")
        << QList<int>{2, 0, 2} << QByteArray("S2,S9") << QByteArray("R[D1[D2[S2]]]") << 2;
    QTest::newRow("row without node still goes")
        << QList<int>{3} << QByteArray("S1,S2,S3") << QByteArray("R[D1[D2[S2]],S1,S3]") << 0;
    // With four rows the valid indexes are 0 to 3, so -1 and 4 are skipped and S2 at index 1 still
    // goes.
    QTest::newRow("out of range ignored")
        << QList<int>{-1, 4, 1} << QByteArray("S1,S3,S9") << QByteArray("R[D1[D2],S1,S3]") << 1;
    QTest::newRow("nothing selected") << QList<int>{} << QByteArray("S1,S2,S3,S9") << QByteArray("R[D1[D2[S2]],S1,S3]")
                                      << 0;
}

void TstEditRules::removeRows()
{
    QFETCH(QList<int>, indexes);
    QFETCH(QByteArray, rows);
    QFETCH(QByteArray, tree);
    QFETCH(int, released);

    DesignedCD cd;
    setUp(cd);
    CDNode* d2 = cd.tree.addChild(cd.tree.FindNodeByID("D1"), "Inner", "D2");
    AddToCD(cd, titles({"S1"}), ViewMode::List, nullptr, '.');
    AddToCD(cd, titles({"S2"}), ViewMode::Tree, d2, '.');
    AddToCD(cd, titles({"S3"}), ViewMode::List, nullptr, '.');
    cd.rows.push_back(title("S9")); // as a damaged file could leave it
    QCOMPARE(rowIds(cd), QByteArray("S1,S2,S3,S9"));

    // Taken after the CD is built, so the difference shows the nodes freed by the removal alone.
    const int before = TCDStructure::liveCount();
    // The namespace is needed because the test slot of the same name hides the library function
    // inside the class.
    lorvo::removeRows(cd, std::vector<int>(indexes.begin(), indexes.end()));
    QCOMPARE(rowIds(cd), rows);
    QCOMPARE(shape(cd.tree), tree);
    QCOMPARE(before - TCDStructure::liveCount(), released);
}

void TstEditRules::rowsSharingAnIdTakeOneNodeEach()
{
    // Only a damaged file can put one ID twice on a CD; each row still takes a node.
    DesignedCD cd;
    setUp(cd);
    CDNode* d1 = cd.tree.FindNodeByID("D1");
    // Three rows share S5, with one node in D1 and two under the root. Removing two rows must free
    // exactly two nodes: the one in D1 and one under the root. Taking every node with the ID would
    // leave the remaining row without any.
    for (CDNode* parent : {d1, cd.tree.root(), cd.tree.root()}) {
        cd.rows.push_back(title("S5"));
        cd.tree.addChild(parent, "Title S5", "S5");
    }
    lorvo::removeRows(cd, {0, 2});
    QCOMPARE(rowIds(cd), QByteArray("S5"));
    QCOMPARE(shape(cd.tree), QByteArray("R[D1,S5]"));
}

void TstEditRules::removeNode_data()
{
    // CD: R[D1[S1,D2[S2,M3]],S4]
    QTest::addColumn<QByteArray>("node");
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<int>("released");

    // M3 leads the row list although it was added after S1 and S2, because the rows are kept in
    // title order and "Title M3" sorts before "Title S1".
    QTest::newRow("title under root") << QByteArray("S4") << QByteArray("M3,S1,S2") << QByteArray("R[D1[S1,D2[S2,M3]]]")
                                      << 1;
    QTest::newRow("title in a directory")
        << QByteArray("M3") << QByteArray("S1,S2,S4") << QByteArray("R[D1[S1,D2[S2]],S4]") << 1;
    // Three nodes are freed, D2, S2 and M3, but just two rows go, as a directory has no row.
    QTest::newRow("directory takes its titles' rows")
        << QByteArray("D2") << QByteArray("S1,S4") << QByteArray("R[D1[S1],S4]") << 3;
    // The removal reaches through nested directories: D1, S1, D2, S2 and M3 make five nodes.
    QTest::newRow("nested directories") << QByteArray("D1") << QByteArray("S4") << QByteArray("R[S4]") << 5;
}

void TstEditRules::removeNode()
{
    QFETCH(QByteArray, node);
    QFETCH(QByteArray, rows);
    QFETCH(QByteArray, tree);
    QFETCH(int, released);

    DesignedCD cd;
    setUp(cd);
    CDNode* d1 = cd.tree.FindNodeByID("D1");
    // The order of these steps fixes the order of siblings in the expected shapes: S1 before D2
    // inside D1, then S4 last under the root.
    AddToCD(cd, titles({"S1"}), ViewMode::Tree, d1, '.');
    CDNode* d2 = cd.tree.addChild(d1, "Inner", "D2");
    AddToCD(cd, titles({"S2"}), ViewMode::Tree, d2, '.');
    AddToCD(cd, titles({"M3"}), ViewMode::Tree, d2, '.');
    AddToCD(cd, titles({"S4"}), ViewMode::List, nullptr, '.');
    QCOMPARE(shape(cd.tree), QByteArray("R[D1[S1,D2[S2,M3]],S4]"));

    const int before = TCDStructure::liveCount();
    QVERIFY(lorvo::removeNode(cd, cd.tree.FindNodeByID(node)));
    QCOMPARE(rowIds(cd), rows);
    QCOMPARE(shape(cd.tree), tree);
    QCOMPARE(before - TCDStructure::liveCount(), released);
    QVERIFY(inStep(cd));
    // Each title takes 100 MB. With S4 alone left, 575 MB is free, which is 5750000 units.
    QCOMPARE(FreeSpace(cd.rows, qint64(cd.cdCapacity) * kUnitsPerMb, '.').value(),
             std::optional<qint64>((675 - 100 * qint64(cd.rows.size())) * kUnitsPerMb));
}

void TstEditRules::removeNodeRefusesRootAndStrangers()
{
    DesignedCD cd, other;
    setUp(cd, {"S1"});
    setUp(other, {"S1"});
    QVERIFY(!lorvo::removeNode(cd, cd.tree.root()));
    QVERIFY(!lorvo::removeNode(cd, nullptr));
    // Both CDs hold an S1, so this shows that a node is accepted by belonging to this tree, not by
    // its ID. The checks below make sure neither CD lost anything.
    QVERIFY(!lorvo::removeNode(cd, other.tree.FindNodeByID("S1")));
    QCOMPARE(rowIds(cd), QByteArray("S1"));
    QCOMPARE(shape(cd.tree), QByteArray("R[D1,S1]"));
    QCOMPARE(shape(other.tree), QByteArray("R[D1,S1]"));
}

void TstEditRules::addBranch_data()
{
    // The branch is dragged from the source CD of setUpSource onto a CD of
    // setUp, whose Games directory is D1 and which numbers on from D2.
    QTest::addColumn<QByteArrayList>("existing"); // titles under the root before the drop
    QTest::addColumn<QByteArray>("selected");     // ID of the selected node; empty for none
    QTest::addColumn<QByteArray>("dragged");      // ID of the dragged node on the source
    QTest::addColumn<QByteArray>("rowless");      // a title whose row the payload lacks
    QTest::addColumn<QByteArray>("refused");
    QTest::addColumn<QByteArray>("tree");
    // A node that stays out keeps its digit, so the positions match those of the dragged branch.
    QTest::addColumn<QByteArray>("placed"); // over the branch in tree order
    QTest::addColumn<QByteArray>("shown");  // lastAddedNode

    // The branch is D1, S1, D2, M3 in tree order. Titles keep their IDs, but directories get new
    // numbers, as D1 is taken on the target: the source's D1 becomes D2 and its D2 becomes D3. The
    // node reported is the top of the branch, not the last title.
    QTest::newRow("a directory with all it holds, into the selected one")
        << QByteArrayList{} << QByteArray("D1") << QByteArray("D1") << QByteArray() << QByteArray()
        << QByteArray("R[D1[D2[S1,D3[M3]]]]") << QByteArray("1111") << QByteArray("D2");
    QTest::newRow("nothing selected: under the root")
        << QByteArrayList{} << QByteArray() << QByteArray("D1") << QByteArray() << QByteArray()
        << QByteArray("R[D1,D2[S1,D3[M3]]]") << QByteArray("1111") << QByteArray("D2");
    // S1 is the second node of the branch, hence 1011. Its directory and the nodes after it still
    // go.
    QTest::newRow("a duplicate stays out, the rest goes")
        << QByteArrayList{"S1"} << QByteArray("R") << QByteArray("D1") << QByteArray() << QByteArray("dup:Title S1")
        << QByteArray("R[D1,S1,D2[D3[M3]]]") << QByteArray("1011") << QByteArray("D2");
    // The directory that held the duplicate is placed anyway and ends up empty.
    QTest::newRow("a duplicate deep inside")
        << QByteArrayList{"M3"} << QByteArray("R") << QByteArray("D1") << QByteArray() << QByteArray("dup:Title M3")
        << QByteArray("R[D1,M3,D2[S1,D3]]") << QByteArray("1110") << QByteArray("D2");
    // One refusal names the top directory, and the contents are not reported one by one, though
    // none of the four nodes is placed.
    QTest::newRow("a directory under a title")
        << QByteArrayList{"S9"} << QByteArray("S9") << QByteArray("D1") << QByteArray() << QByteArray("dirinside:Tools")
        << QByteArray("R[D1,S9]") << QByteArray("0000") << QByteArray();
    // The source's D4 is called Games, and so is D1 under the target root. Neither the directory
    // nor its S5 is placed, and the refusal list stays empty, so a caller can tell from the placed
    // flags alone.
    QTest::newRow("a name taken there: nothing, silently")
        << QByteArrayList{} << QByteArray("R") << QByteArray("D4") << QByteArray() << QByteArray()
        << QByteArray("R[D1]") << QByteArray("00") << QByteArray();
    QTest::newRow("an empty directory") << QByteArrayList{} << QByteArray("D1") << QByteArray("D3") << QByteArray()
                                        << QByteArray() << QByteArray("R[D1[D2]]") << QByteArray("1")
                                        << QByteArray("D2");
    QTest::newRow("a lone title, as the add has it")
        << QByteArrayList{} << QByteArray("D1") << QByteArray("S4") << QByteArray() << QByteArray()
        << QByteArray("R[D1[S4]]") << QByteArray("1") << QByteArray("S4");
    // A lone title is refused as a title, with InsideSoftware, where a directory gets
    // DirectoryInsideSoftware.
    QTest::newRow("a lone title under a title")
        << QByteArrayList{"S9"} << QByteArray("S9") << QByteArray("S4") << QByteArray() << QByteArray("inside:Title S4")
        << QByteArray("R[D1,S9]") << QByteArray("0") << QByteArray();
    QTest::newRow("a lone duplicate") << QByteArrayList{"S4"} << QByteArray("D1") << QByteArray("S4") << QByteArray()
                                      << QByteArray("dup:Title S4") << QByteArray("R[D1,S4]") << QByteArray("0")
                                      << QByteArray();
    // A node without a row would break the match between rows and tree, so S1 is left out. This is
    // not a refusal, and the rest of the branch still goes.
    QTest::newRow("a title without its row stays out")
        << QByteArrayList{} << QByteArray("R") << QByteArray("D1") << QByteArray("S1") << QByteArray()
        << QByteArray("R[D1,D2[D3[M3]]]") << QByteArray("1011") << QByteArray("D2");
}

void TstEditRules::addBranch()
{
    QFETCH(QByteArrayList, existing);
    QFETCH(QByteArray, selected);
    QFETCH(QByteArray, dragged);
    QFETCH(QByteArray, rowless);
    QFETCH(QByteArray, refused);
    QFETCH(QByteArray, tree);
    QFETCH(QByteArray, placed);
    QFETCH(QByteArray, shown);

    DesignedCD source;
    setUpSource(source);
    // The branch is captured as a flat list in tree order, and the placed flags run over this same
    // list.
    const std::vector<CDStateNode> branch = captureNodes(source.tree, source.tree.FindNodeByID(dragged));
    QVERIFY(!branch.empty());
    // The payload holds all rows of the source, even those outside the branch. Rows that do not
    // belong to a placed node must not reach the target, which inStep and the count below would
    // show.
    std::vector<CDRow> rows = source.rows;
    std::erase_if(rows, [&rowless](const CDRow& r) { return r.id == rowless; });
    DesignedCD cd;
    setUp(cd, existing);
    CDNode* sel = selected.isEmpty() ? nullptr : cd.tree.FindNodeByID(selected);
    QVERIFY(selected.isEmpty() || sel);

    const AddReport report = AddBranchToCD(cd, branch, rows, sel, '.');
    QCOMPARE(refusals(report), refused);
    QCOMPARE(shape(cd.tree), tree);
    QCOMPARE(placedText(report.placed), placed);
    QCOMPARE(report.lastAddedNode ? report.lastAddedNode->id() : QByteArray(), shown);
    QCOMPARE(report.added, int(cd.rows.size() - size_t(existing.size())));
    QVERIFY(inStep(cd));
    // A directory keeps its name, a title its text.
    for (size_t k = 0; k < branch.size(); ++k) {
        // Directories are left out because their IDs change on the way: looking up the source's D1
        // on the target would find its own Games.
        if (report.placed[k] && idKind(branch[k].id) != IdKind::Directory)
            QCOMPARE(cd.tree.FindNodeByID(branch[k].id)->text, branch[k].text);
    }
}

void TstEditRules::removeMovedBranch_data()
{
    // The source CD of setUpSource: R[D1[S1,D2[M3]],S4,D3,D4[S5]].
    QTest::addColumn<QByteArray>("dragged");
    QTest::addColumn<QByteArray>("placed");
    // Counts nodes, directories included, not rows.
    QTest::addColumn<int>("removed");
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QByteArray>("rows");

    QTest::newRow("a directory with all it holds")
        << QByteArray("D1") << QByteArray("1111") << 4 << QByteArray("R[S4,D3,D4[S5]]") << QByteArray("S4,S5");
    // S1 did not go, so D1 has to stay to hold it, although its own flag is 1. D2 and M3 are
    // removed, which makes 2.
    QTest::newRow("a title that stayed keeps its directory")
        << QByteArray("D1") << QByteArray("1011") << 2 << QByteArray("R[D1[S1],S4,D3,D4[S5]]")
        << QByteArray("S1,S4,S5");
    // M3 stayed, and it needs both D2 and D1 above it. Of the three nodes flagged 1, S1 alone is
    // removed.
    QTest::newRow("a title deep inside keeps both directories")
        << QByteArray("D1") << QByteArray("1110") << 1 << QByteArray("R[D1[D2[M3]],S4,D3,D4[S5]]")
        << QByteArray("M3,S4,S5");
    QTest::newRow("a lone title") << QByteArray("S4") << QByteArray("1") << 1
                                  << QByteArray("R[D1[S1,D2[M3]],D3,D4[S5]]") << QByteArray("M3,S1,S5");
    QTest::newRow("an empty directory") << QByteArray("D3") << QByteArray("1") << 1
                                        << QByteArray("R[D1[S1,D2[M3]],S4,D4[S5]]") << QByteArray("M3,S1,S4,S5");
    QTest::newRow("nothing went") << QByteArray("D1") << QByteArray("0000") << 0
                                  << QByteArray("R[D1[S1,D2[M3]],S4,D3,D4[S5]]") << QByteArray("M3,S1,S4,S5");
    // Two flags cannot describe a branch of four nodes. On such a mismatch nothing is removed, as
    // the flags could not be tied to the right nodes.
    QTest::newRow("a report of another branch")
        << QByteArray("D1") << QByteArray("11") << 0 << QByteArray("R[D1[S1,D2[M3]],S4,D3,D4[S5]]")
        << QByteArray("M3,S1,S4,S5");
    // The nine flags match the nine nodes of the tree, so it is being the root that stops the
    // removal, not a wrong length.
    QTest::newRow("the root") << QByteArray("R") << QByteArray("111111111") << 0
                              << QByteArray("R[D1[S1,D2[M3]],S4,D3,D4[S5]]") << QByteArray("M3,S1,S4,S5");
}

void TstEditRules::removeMovedBranch()
{
    QFETCH(QByteArray, dragged);
    QFETCH(QByteArray, placed);
    QFETCH(int, removed);
    QFETCH(QByteArray, tree);
    QFETCH(QByteArray, rows);

    DesignedCD cd;
    setUpSource(cd);
    cd.comparison = Comparison::CodeAscending;
    // The sort replaces the comparison set just above, so the rows start out in title order: M3,
    // S1, S4, S5.
    QVERIFY(sortRows(cd, Comparison::Title, '.') == std::nullopt);
    std::vector<bool> went;
    for (char c : placed)
        went.push_back(c == '1');
    const int before = TCDStructure::liveCount();
    // Flags and branch are matched by position, so the tree must not change between the capture of
    // a branch and this call.
    QCOMPARE(lorvo::removeMovedBranch(cd, cd.tree.FindNodeByID(dragged), went), size_t(removed));
    QCOMPARE(shape(cd.tree), tree);
    QCOMPARE(rowIds(cd), rows);
    // The source tree starts with nine nodes, root included. What the tree no longer holds must
    // also have been freed.
    QCOMPARE(before - TCDStructure::liveCount(), 9 - int(cd.tree.preorder().size()));
    QVERIFY(inStep(cd));
}

void TstEditRules::renameDirectory_data()
{
    // Under the root: Tools (D1, holding Games D3), Apps (D2) and the title
    // Doom (S1), in that order; Tools is renamed.
    QTest::addColumn<QByteArray>("typed");
    // Tells whether the new name is accepted; it does not mean that the name is already in use.
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QByteArray>("expectedShape");

    // Names are compared without regard to case, so this counts as the name it already has. The
    // call returns false and the text stays "Tools".
    QTest::newRow("own name in capitals") << QByteArray("TOOLS") << false << QByteArray("R[D1[D3],D2,S1]");
    // Trailing blanks do not make a name different either.
    QTest::newRow("own name with a trailing blank") << QByteArray("Tools ") << false << QByteArray("R[D1[D3],D2,S1]");
    QTest::newRow("own name unchanged") << QByteArray("Tools") << false << QByteArray("R[D1[D3],D2,S1]");
    QTest::newRow("a sibling directory's name") << QByteArray("apps") << false << QByteArray("R[D1[D3],D2,S1]");
    // Titles count as siblings too, and a trailing tab is ignored like a blank.
    QTest::newRow("a sibling title's name") << QByteArray("DOOM\t") << false << QByteArray("R[D1[D3],D2,S1]");
    // Taken only by its own child: another parent, so it takes the name.
    QTest::newRow("a child's name") << QByteArray("Games") << true << QByteArray("R[D2,S1,D1[D3]]");
    // An accepted name also moves the directory to its place by name among its siblings, so it
    // goes behind Apps and Doom. Its child moves along with it.
    QTest::newRow("lower case stays") << QByteArray("zeta") << true << QByteArray("R[D2,S1,D1[D3]]");
    // An accepted name is stored as typed, blanks at both ends included. Trimming serves the
    // comparison of names only.
    QTest::newRow("blanks stay") << QByteArray(" Aa  ") << true << QByteArray("R[D1[D3],D2,S1]");
    QTest::newRow("empty name") << QByteArray("") << true << QByteArray("R[D1[D3],D2,S1]");
}

void TstEditRules::renameDirectory()
{
    QFETCH(QByteArray, typed);
    QFETCH(bool, taken);
    QFETCH(QByteArray, expectedShape);
    DesignedCD cd;
    setUp(cd); // Games D1 under the root; renamed to Tools for this case
    // At this point Games is the only child of the root, so the first child is D1.
    CDNode* tools = cd.tree.root()->children().front().get();
    // This sets the text on the tree directly; the rule under test is RenameDirectory, called
    // further down.
    cd.tree.rename(tools, "Tools");
    cd.tree.addChild(cd.tree.root(), "Apps", "D" + QByteArray::number(cd.tree.nextDirectoryNumber()));
    insertRow(cd, CDRow{"Doom", "1.0", "CD0001", "S1"}, '.');
    cd.tree.addChild(cd.tree.root(), "Doom", "S1");
    // Added after Apps, so this directory gets number 3 although it sits inside the first one.
    cd.tree.addChild(tools, "Games", "D" + QByteArray::number(cd.tree.nextDirectoryNumber()));
    QCOMPARE(shape(cd.tree), QByteArray("R[D1[D3],D2,S1]"));

    QCOMPARE(RenameDirectory(cd, tools, typed), taken);
    // A refused name must leave the old text untouched.
    QCOMPARE(tools->text, taken ? typed : QByteArray("Tools"));
    QCOMPARE(shape(cd.tree), expectedShape);
    // A rename touches neither the rows nor an ID.
    QCOMPARE(rowIds(cd), QByteArray("S1"));
    QCOMPARE(tools->id(), QByteArray("D1"));
    // Three directories were numbered during the setup, and a rename must not draw another number.
    QCOMPARE(cd.tree.directoryCounter(), 3);
}

void TstEditRules::renameRefusesAllButDirectories()
{
    DesignedCD cd;
    setUp(cd, {"S1"});
    DesignedCD other;
    setUp(other);
    CDNode* title = cd.tree.FindNodeByID("S1");
    // isRenamable accepts the root, while RenameDirectory refuses it below, so a true answer here
    // does not mean that RenameDirectory will take the node.
    QVERIFY(isRenamable(cd.tree.root()));
    QVERIFY(isRenamable(cd.tree.FindNodeByID("D1")));
    QVERIFY(!isRenamable(title));
    QVERIFY(!isRenamable(nullptr));

    // The root is renamed through the label, never here; titles not at all.
    QVERIFY(!RenameDirectory(cd, cd.tree.root(), "BACKUP"));
    QVERIFY(!RenameDirectory(cd, title, "Other"));
    // Both CDs have a D1, so the refusal must come from the node belonging to another tree. Its
    // name is checked at the end to make sure that it did not change.
    QVERIFY(!RenameDirectory(cd, other.tree.FindNodeByID("D1"), "Other"));
    QVERIFY(!RenameDirectory(cd, nullptr, "Other"));
    QCOMPARE(cd.tree.root()->text, QByteArray("Untitled1"));
    QCOMPARE(title->text, QByteArray("Title S1"));
    QCOMPARE(other.tree.FindNodeByID("D1")->text, QByteArray("Games"));
}

// As the tests need no GUI, a plain core application is enough. The generated moc code is included
// after the class because the class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstEditRules)
#include "tst_editrules.moc"
