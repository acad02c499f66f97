/*
 * Tests the tree that holds a CD's directories and titles: its building, lookup, renaming, moving
 * and deletion, along with the text helpers for node names. Each test builds a small tree by hand,
 * edits it, and compares the result as a shape() string of IDs, as child names, or through node
 * pointers kept from addChild. Leaks are looked for by counting live TCDStructure objects before
 * and after. The first letter of an ID tells the kind of node: R for the root, D for a directory,
 * S or M for a title.
 */
#include "core/cds/cdtree.h"
#include "treeshape.h"

#include <QTest>

using namespace lorvo;
using lorvo::test::shape;

namespace {

// Lists one level only, in child order, so a test can see the sorting of that level apart from
// those below it.
QByteArrayList texts(const CDNode* parent)
{
    QByteArrayList out;
    for (const auto& c : parent->children())
        out << c->text;
    return out;
}

} // namespace

class TstCDTree : public QObject {
    Q_OBJECT

private slots:
    void resetTreeLeavesLoneRoot();
    void imageForId_data();
    void imageForId();
    void findNodeByIdIsExact();
    void findNodeByIdTakesFirstInTreeOrder();
    void nameTaken_data();
    void nameTaken();
    void nameTakenLooksAtOneParentOnly();
    void capitalizeFirst_data();
    void capitalizeFirst();
    void trimRight_data();
    void trimRight();
    void deleteNodeReleasesWholeSubtree();
    void nodesOfAnotherTreeAreIgnored();
    void renameSortsOnlyThatLevel();
    void renameKeepsEqualNamesInOrder();
    void moveBecomesLastChild();
    void moveIntoOwnSubtreeDoesNothing();
    void acceptsMove_data();
    void acceptsMove();
    void preorderAndIndexOf();
};

void TstCDTree::resetTreeLeavesLoneRoot()
{
    // Counts are compared with this starting value, so objects that already exist elsewhere do not
    // disturb the test.
    const int start = TCDStructure::liveCount();
    {
        CDTree t;
        t.CreateRoot("Untitled1");
        CDNode* d = t.addChild(t.root(), "Games", "D" + QByteArray::number(t.nextDirectoryNumber()));
        t.addChild(d, "Doom", "S12");
        // This number is drawn and not used, which takes the counter to 2 while the tree holds one
        // directory. The reset below must therefore clear the counter itself.
        t.nextDirectoryNumber();
        QCOMPARE(t.directoryCounter(), 2);
        // The three objects are the root, Games and Doom.
        QCOMPARE(TCDStructure::liveCount(), start + 3);

        t.ResetTree("BACKUP");
        QCOMPARE(shape(t), QByteArray("R"));
        QCOMPARE(t.root()->text, QByteArray("BACKUP"));
        QCOMPARE(t.root()->image(), 7);
        QCOMPARE(t.directoryCounter(), 0);
        QCOMPARE(TCDStructure::liveCount(), start + 1);
        QCOMPARE(t.nextDirectoryNumber(), 1); // the first directory after a reset is D1

        // Unlike ResetTree, this leaves no root at all. The counter stood at 1 after the call
        // above, so the 0 below shows that it is cleared here too.
        t.ReleaseTree();
        QVERIFY(!t.root());
        QCOMPARE(t.directoryCounter(), 0);
        QCOMPARE(TCDStructure::liveCount(), start);
        // Two nodes are left in the tree on purpose, for the destructor to release at the end of
        // the block.
        t.CreateRoot("Again");
        t.addChild(t.root(), "x", "S1");
    }
    QCOMPARE(TCDStructure::liveCount(), start); // the destructor releases what is left
}

void TstCDTree::imageForId_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<int>("image");
    QTest::newRow("root") << QByteArray("R") << 7;
    QTest::newRow("directory") << QByteArray("D3") << 13;
    QTest::newRow("software") << QByteArray("S1234") << 14;
    QTest::newRow("melody") << QByteArray("M5") << 15;
    // The letter must match in case; an ID of no known kind, the empty one included, gives -1.
    QTest::newRow("lower-case letter") << QByteArray("s12") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void TstCDTree::imageForId()
{
    QFETCH(QByteArray, id);
    QFETCH(int, image);
    // The namespace is needed: inside the class the bare name would find the test slot, which
    // takes no arguments.
    QCOMPARE(lorvo::imageForId(id), image);
}

void TstCDTree::findNodeByIdIsExact()
{
    CDTree t;
    t.CreateRoot("CD");
    // S120 stands before S12 in tree order, so a lookup that matched only the beginning of an ID
    // would return the wrong node.
    CDNode* s120 = t.addChild(t.root(), "Long", "S120");
    CDNode* d = t.addChild(t.root(), "Dir", "D1");
    CDNode* s12 = t.addChild(d, "Short", "S12");

    QCOMPARE(t.FindNodeByID("S12"), s12);
    QCOMPARE(t.FindNodeByID("S120"), s120);
    QCOMPARE(t.FindNodeByID("s12"), nullptr);
    QCOMPARE(t.FindNodeByID("S1"), nullptr);
    QCOMPARE(t.FindNodeByID("R"), t.root());

    // A tree without a root is a valid thing to search and finds nothing.
    CDTree empty;
    QCOMPARE(empty.FindNodeByID("R"), nullptr);
}

void TstCDTree::findNodeByIdTakesFirstInTreeOrder()
{
    // Directories read from a file may share an ID; the deeper one found first wins.
    CDTree t;
    t.CreateRoot("CD");
    CDNode* outer = t.addChild(t.root(), "A", "D1");
    CDNode* inner = t.addChild(outer, "B", "D2");
    CDNode* first = t.addChild(inner, "C", "D7");
    t.addChild(t.root(), "E", "D7");
    // The walk goes down through D1 and D2 before it reaches the second child of the root. A
    // search level by level would return E instead.
    QCOMPARE(t.FindNodeByID("D7"), first);
}

void TstCDTree::nameTaken_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("case and trailing blank") << QByteArray("Games ") << QByteArray("games") << true;
    QTest::newRow("trailing blank in the name") << QByteArray("Games") << QByteArray("GAMES  ") << true;
    QTest::newRow("trailing control chars") << QByteArray("Games\t\r\n") << QByteArray("games") << true;
    QTest::newRow("leading blank counts") << QByteArray("Games") << QByteArray(" Games") << false;
    QTest::newRow("different name") << QByteArray("Gamez") << QByteArray("Games") << false;
    QTest::newRow("inner blank counts") << QByteArray("My Games") << QByteArray("MyGames") << false;
    // Only the ASCII letter t differs in case here, so the names match. As t is not a hex digit,
    // the escape \xe9 ends before it.
    QTest::newRow("8-bit letters exact") << QByteArray("\xe9t\xe9") << QByteArray("\xe9T\xe9") << true;
    // In Latin-1 these bytes are the small and capital forms of one letter, but case is ignored
    // for ASCII letters only, so the names differ.
    QTest::newRow("8-bit case differs") << QByteArray("\xe9t\xe9") << QByteArray("\xc9t\xc9") << false;
    // Trailing blanks are dropped before comparing, which leaves an empty name on both sides.
    QTest::newRow("empty against blanks") << QByteArray("   ") << QByteArray("") << true;
}

void TstCDTree::nameTaken()
{
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, name);
    QFETCH(bool, taken);
    CDTree t;
    t.CreateRoot("CD");
    CDNode* d = t.addChild(t.root(), "Parent", "D1");
    t.addChild(d, existing, "D2");
    QCOMPARE(t.NameTaken(name, d), taken);
}

void TstCDTree::nameTakenLooksAtOneParentOnly()
{
    CDTree t;
    t.CreateRoot("CD");
    CDNode* a = t.addChild(t.root(), "A", "D1");
    CDNode* b = t.addChild(t.root(), "B", "D2");
    CDNode* deep = t.addChild(a, "Deep", "D3");
    t.addChild(a, "Games ", "D4");
    t.addChild(deep, "Tools", "D5");

    QVERIFY(t.NameTaken("games", a));
    QVERIFY(!t.NameTaken("games", b));
    QVERIFY(!t.NameTaken("games", t.root()));
    QVERIFY(!t.NameTaken("Tools", a)); // a grandchild is not a child
    QVERIFY(!t.NameTaken("A", a));     // nor is the parent itself
    // Without a parent there are no names to clash with, so the answer is false.
    QVERIFY(!t.NameTaken("games", nullptr));
}

void TstCDTree::capitalizeFirst_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("lower-case word") << QByteArray("games") << QByteArray("Games");
    // Only the first byte is looked at, not the first letter, so a leading blank leaves the word
    // as it is.
    QTest::newRow("leading blank") << QByteArray(" games") << QByteArray(" games");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("digit first") << QByteArray("1abc") << QByteArray("1abc");
    QTest::newRow("8-bit letter") << QByteArray("\xe9t\xe9") << QByteArray("\xe9t\xe9");
    QTest::newRow("already upper") << QByteArray("Games") << QByteArray("Games");
    QTest::newRow("rest unchanged") << QByteArray("zeta ALPHA beta") << QByteArray("Zeta ALPHA beta");
}

void TstCDTree::capitalizeFirst()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(CapitalizeFirst(text), expected);
}

void TstCDTree::trimRight_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("blanks and controls") << QByteArray("Tools \t\r\n\x01") << QByteArray("Tools");
    QTest::newRow("leading and inner kept") << QByteArray("  My Tools  ") << QByteArray("  My Tools");
    QTest::newRow("only blanks") << QByteArray("   ") << QByteArray();
    // Where char is signed, byte 0xA0 is negative, and a plain "not above a blank" comparison
    // would cut it off. It has to stay.
    QTest::newRow("non-breaking space kept") << QByteArray("x\xa0") << QByteArray("x\xa0");
    QTest::newRow("nothing to trim") << QByteArray("abc") << QByteArray("abc");
}

void TstCDTree::trimRight()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    // Qualified because the slot of the same name hides the function inside the class.
    QCOMPARE(lorvo::trimRight(text), expected);
}

void TstCDTree::deleteNodeReleasesWholeSubtree()
{
    const int start = TCDStructure::liveCount();
    CDTree t;
    t.CreateRoot("CD");
    CDNode* d1 = t.addChild(t.root(), "Outer", "D1");
    CDNode* d2 = t.addChild(d1, "Inner", "D2");
    t.addChild(d2, "Doom", "S12");
    t.addChild(t.root(), "Quake", "S13");
    QCOMPARE(TCDStructure::liveCount(), start + 5);

    // Takes D1, D2 and S12 away, three of the five nodes. The pointers d1 and d2 are dangling from
    // here on and must not be used again.
    t.DeleteNode(d1);
    QCOMPARE(shape(t), QByteArray("R[S13]"));
    QCOMPARE(TCDStructure::liveCount(), start + 2);
    QCOMPARE(t.FindNodeByID("S12"), nullptr);

    // A null node is accepted and changes nothing.
    t.DeleteNode(nullptr);
    QCOMPARE(shape(t), QByteArray("R[S13]"));

    t.DeleteNode(t.root()); // the root empties the tree
    QVERIFY(!t.root());
    QCOMPARE(TCDStructure::liveCount(), start);
}

void TstCDTree::nodesOfAnotherTreeAreIgnored()
{
    CDTree a, b;
    a.CreateRoot("A");
    b.CreateRoot("B");
    CDNode* foreign = b.addChild(b.root(), "Doom", "S12");

    // None of these calls on tree a may touch a node owned by b. The delete must not free it
    // either, since foreign is read again at the end.
    a.DeleteNode(foreign);
    QCOMPARE(a.addChild(foreign, "x", "S1"), nullptr);
    a.move(foreign, a.root());
    a.rename(foreign, "Renamed");
    QVERIFY(!a.contains(foreign));
    QCOMPARE(a.indexOf(foreign), -1);
    QCOMPARE(shape(a), QByteArray("R"));
    QCOMPARE(shape(b), QByteArray("R[S12]"));
    QCOMPARE(foreign->text, QByteArray("Doom"));
}

void TstCDTree::renameSortsOnlyThatLevel()
{
    CDTree t;
    t.CreateRoot("CD");
    CDNode* zulu = t.addChild(t.root(), "Zulu", "D1");
    t.addChild(zulu, "Charlie", "S3");
    t.addChild(zulu, "Alpha", "S4");
    CDNode* mike = t.addChild(t.root(), "Mike", "S1");
    t.addChild(t.root(), "Bravo", "S2");

    // Children stand in the order they were added, here Zulu, Mike, Bravo, until a rename sorts
    // the whole level, not just the renamed node.
    t.rename(mike, "Echo");
    QCOMPARE(mike->text, QByteArray("Echo"));
    QCOMPARE(texts(t.root()), QByteArrayList({"Bravo", "Echo", "Zulu"}));
    QCOMPARE(texts(zulu), QByteArrayList({"Charlie", "Alpha"})); // another level keeps its order
    // The pointer still refers to the same node after the sort; only its position has changed.
    QCOMPARE(mike->row(), 1);
    QCOMPARE(mike->parent(), t.root());

    t.rename(t.root(), "BACKUP");
    QCOMPARE(t.root()->text, QByteArray("BACKUP"));
    QCOMPARE(texts(t.root()), QByteArrayList({"Bravo", "Echo", "Zulu"}));
}

void TstCDTree::renameKeepsEqualNamesInOrder()
{
    CDTree t;
    t.CreateRoot("CD");
    t.addChild(t.root(), "Same", "S1");
    t.addChild(t.root(), "Same", "S2");
    CDNode* c = t.addChild(t.root(), "Same", "S3");
    t.addChild(t.root(), "Same", "S4");
    // All four names are equal, so only a stable sort keeps the order S1 to S4.
    t.rename(c, "Same");
    QCOMPARE(shape(t), QByteArray("R[S1,S2,S3,S4]"));
}

void TstCDTree::moveBecomesLastChild()
{
    CDTree t;
    t.CreateRoot("CD");
    CDNode* d1 = t.addChild(t.root(), "Games", "D1");
    t.addChild(d1, "Doom", "S1");
    CDNode* s2 = t.addChild(t.root(), "Quake", "S2");
    CDNode* d2 = t.addChild(t.root(), "Tools", "D2");
    t.addChild(d2, "Zip", "S3");

    // The node itself changes parent and is not copied, so s2 stays valid. It goes behind S1 at
    // the end of its new level.
    t.move(s2, d1);
    QCOMPARE(shape(t), QByteArray("R[D1[S1,S2],D2[S3]]"));
    QCOMPARE(s2->parent(), d1);
    QCOMPARE(s2->id(), QByteArray("S2"));

    t.move(d2, d1); // with its subtree
    QCOMPARE(shape(t), QByteArray("R[D1[S1,S2,D2[S3]]]"));
    QCOMPARE(d2->parent(), d1);
}

void TstCDTree::moveIntoOwnSubtreeDoesNothing()
{
    CDTree t;
    t.CreateRoot("CD");
    CDNode* d1 = t.addChild(t.root(), "Outer", "D1");
    CDNode* d2 = t.addChild(d1, "Inner", "D2");
    t.addChild(d2, "Doom", "S1");
    const QByteArray before = shape(t);

    // Parents own their children, so hanging Outer below Inner would form a ring cut off from the
    // root. The same rule covers a node moved onto itself and the root moved below its own child.
    t.move(d1, d2);
    QCOMPARE(shape(t), before);
    t.move(d1, d1);
    QCOMPARE(shape(t), before);
    t.move(t.root(), d2);
    QCOMPARE(shape(t), before);
    QCOMPARE(d1->parent(), t.root());
}

void TstCDTree::acceptsMove_data()
{
    // Tree: R[D1 "Games"[S1 "Doom", D2 "Deep"], D3 "Tools"[S9 "Doom"], S2 "Quake"]
    QTest::addColumn<QByteArray>("node");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("title into other directory") << QByteArray("S2") << QByteArray("D1") << true;
    QTest::newRow("into own parent") << QByteArray("S1") << QByteArray("D1") << false;
    QTest::newRow("name taken in target") << QByteArray("S1") << QByteArray("D3") << false;
    // The root has no direct child called Doom. The S1 of that name lies a level lower, in D1, and
    // so does not block the move.
    QTest::newRow("root takes same name") << QByteArray("S9") << QByteArray("R") << true;
    QTest::newRow("onto a title") << QByteArray("S2") << QByteArray("S1") << false;
    QTest::newRow("root is never dragged") << QByteArray("R") << QByteArray("D1") << false;
    // The answer is true although D2 lies inside D1, so acceptance does not promise a change:
    // move() itself leaves the tree alone in this case.
    QTest::newRow("into own subdirectory") << QByteArray("D1") << QByteArray("D2") << true;
    QTest::newRow("directory to root") << QByteArray("D2") << QByteArray("R") << true;
}

void TstCDTree::acceptsMove()
{
    QFETCH(QByteArray, node);
    QFETCH(QByteArray, target);
    QFETCH(bool, accepted);
    CDTree t;
    t.CreateRoot("CD");
    CDNode* d1 = t.addChild(t.root(), "Games", "D1");
    t.addChild(d1, "Doom", "S1");
    t.addChild(d1, "Deep", "D2");
    CDNode* d3 = t.addChild(t.root(), "Tools", "D3");
    t.addChild(d3, "Doom", "S9");
    t.addChild(t.root(), "Quake", "S2");
    // The IDs in this tree are unique, so each lookup yields exactly the node that the row means.
    QCOMPARE(t.acceptsMove(t.FindNodeByID(node), t.FindNodeByID(target)), accepted);
}

void TstCDTree::preorderAndIndexOf()
{
    CDTree t;
    t.CreateRoot("CD");
    CDNode* d1 = t.addChild(t.root(), "A", "D1");
    CDNode* s1 = t.addChild(d1, "x", "S1");
    CDNode* s2 = t.addChild(t.root(), "y", "S2");
    const std::vector<CDNode*> order = t.preorder();
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments at its commas.
    QCOMPARE(order, (std::vector<CDNode*>{t.root(), d1, s1, s2}));
    QCOMPARE(t.indexOf(t.root()), 0);
    // indexOf counts through the whole tree in preorder, R, D1, S1, S2, while row() below counts
    // among siblings only, which makes S2 number 1.
    QCOMPARE(t.indexOf(s2), 3);
    QCOMPARE(t.indexOf(nullptr), -1);
    QCOMPARE(s2->row(), 1);
    // The root has no parent to be counted in, and its row is 0.
    QCOMPARE(t.root()->row(), 0);
}

QTEST_GUILESS_MAIN(TstCDTree)
#include "tst_cdtree.moc"
