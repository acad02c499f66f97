// Tree mode on the real CD set: renaming the root and directories in place,
// the text colour of every node kind, and directory numbering.
#include "cdharness.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <cmath>
#include <memory>

using namespace lorvo;
using lorvo::test::CDHarness;

namespace {

// "Label:R{Tools:D1{Zip:S2},Doom:S1}": texts and IDs in tree order.
QByteArray treeText(const CDNode* node)
{
    // The format recurses depth first: a directory holding one title gives "Tools:D1{Zip:S2}".
    // Printing the ID beside the text lets one comparison prove both that a name changed and that
    // the node behind it is still the same.
    QByteArray out = node->text + ':' + node->id();
    // Braces appear only around children, so an empty directory prints like a leaf, as in
    // "Games:D2".
    if (!node->children().empty()) {
        QByteArrayList kids;
        for (const auto& child : node->children())
            kids << treeText(child.get());
        out += '{' + kids.join(',') + '}';
    }
    return out;
}

// The open in-place editor of a view, if any (a closed one may linger until
// deleted later).
QLineEdit* openEditor(QTreeView* view)
{
    // Item views parent their editors to the viewport, so that is where to search. Visibility also
    // depends on the window, so the view must be shown before this can find anything.
    for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>()) {
        if (e->isVisible())
            return e;
    }
    return nullptr;
}

// Tree mode, shown, under the root: Tools (D1, holding Zip S2), Games (D2)
// and Doom (S1), in that order.
void buildTree(CDHarness& h)
{
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    h.controller->setViewMode(ViewMode::Tree);
    // The reference is read again after each change below, so it has to be the live tree of the CD
    // and not a copy.
    const CDTree& tree = h.cd().tree;
    CDNode* tools = h.addDirectory(tree.root(), "Tools");
    h.addDirectory(tree.root(), "Games");
    // New titles land under the selected node. Selecting the root first puts Doom there, and
    // selecting Tools afterwards puts Zip inside it.
    h.controller->selectNode(0, tree.root());
    h.controller->addTitles({CDHarness::software("Doom", "100.5", 1)});
    h.controller->selectNode(0, tools);
    h.controller->addTitles({CDHarness::software("Zip", "20.25", 2)});
    // The level starts unsorted, with Tools before Games before Doom. A later rename that sorts it
    // is therefore visible, and one that is refused leaves this order as proof that nothing ran.
    QCOMPARE(treeText(tree.root()), QByteArray("Untitled1:R{Tools:D1{Zip:S2},Games:D2,Doom:S1}"));
}

// Channels are compared one by one and alpha is ignored. With a tolerance of 24, blue (0, 0, 255)
// matches (20, 24, 231) but not (0, 0, 230), whose blue is 25 off.
bool near(QRgb a, const QColor& b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// One matching pixel is enough. An area wholly outside the image leaves an empty rectangle and
// returns false, so a "has not" check means something only after a "has" check on the same area.
bool hasColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance)
{
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (near(image.pixel(x, y), colour, tolerance))
                return true;
        }
    }
    return false;
}

double contrastWithWhite(const QColor& c)
{
    // Luminance is a weighted sum of linear light, so each sRGB channel has to be linearised
    // before it is weighted.
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double l = 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    return 1.05 / (l + 0.05);
}

} // namespace

// Qt Test runs a slot once for each row its "_data" partner adds, pairing them by name, so the two
// must be renamed together. The runs share no members: each builds a harness of its own.
class TestCDTreeMode : public QObject {
    Q_OBJECT

private slots:
    void renameInPlace_data();
    void renameInPlace();
    void renamedNodeStaysSelectedAfterResort();
    void directoryNumbersRestartAfterNew();
    void nodeColours_data();
    void nodeColours();
};

void TestCDTreeMode::renameInPlace_data()
{
    // The target is a node ID, since names change during the test. The typed text replaces the
    // whole old name, and the expected value is the complete tree, so side effects on other nodes
    // show up too.
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray base = "Untitled1:R{Tools:D1{Zip:S2},Games:D2,Doom:S1}";
    // Renaming the root leaves its children in their unsorted order; only the level of the renamed
    // node is sorted.
    QTest::newRow("root to BACKUP") << QByteArray("R") << "BACKUP" << false << true
                                    << QByteArray("BACKUP:R{Tools:D1{Zip:S2},Games:D2,Doom:S1}");
    QTest::newRow("root keeps 20 characters")
        << QByteArray("R") << "Backup of 2004 games" << false << true
        << QByteArray("Backup of 2004 games:R{Tools:D1{Zip:S2},Games:D2,Doom:S1}");
    QTest::newRow("root to an empty name")
        << QByteArray("R") << "" << false << true << QByteArray(":R{Tools:D1{Zip:S2},Games:D2,Doom:S1}");
    // The next three rows show that a name is compared without regard to case or a trailing blank,
    // against the node's own name as well as its siblings'. The base tree comes back in its old
    // order, so a refused name does not sort the level either.
    QTest::newRow("own name in capitals abandoned") << QByteArray("D1") << "TOOLS" << false << true << base;
    QTest::newRow("own name with a trailing blank abandoned") << QByteArray("D1") << "Tools " << false << true << base;
    QTest::newRow("a sibling's name abandoned") << QByteArray("D1") << "games" << false << true << base;
    // Directories and titles sort together by name, so Doom moves between Apps and Games.
    QTest::newRow("a new name re-sorts the level")
        << QByteArray("D1") << "Apps" << false << true << QByteArray("Untitled1:R{Apps:D1{Zip:S2},Doom:S1,Games:D2}");
    QTest::newRow("taken exactly as typed") << QByteArray("D1") << "zoo tools* " << false << true
                                            << QByteArray("Untitled1:R{Doom:S1,Games:D2,zoo tools* :D1{Zip:S2}}");
    // An empty name is accepted for a directory and sorts first; the tree text then has nothing
    // before the colon.
    QTest::newRow("a directory to an empty name")
        << QByteArray("D1") << "" << false << true << QByteArray("Untitled1:R{:D1{Zip:S2},Doom:S1,Games:D2}");
    // The same text as in the re-sorting row above, so only the key that ends the edit makes the
    // difference.
    QTest::newRow("escape changes nothing") << QByteArray("D1") << "Apps" << true << true << base;
    QTest::newRow("root escape changes nothing") << QByteArray("R") << "BACKUP" << true << true << base;
    QTest::newRow("a title is never edited") << QByteArray("S1") << "Quake" << false << false << base;
}

void TestCDTreeMode::renameInPlace()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, typed);
    QFETCH(bool, escape);
    QFETCH(bool, editable);
    QFETCH(QByteArray, expected);
    CDHarness h;
    buildTree(h);
    const CDTree& tree = h.cd().tree;
    // The pointer is kept across the rename, and the selection check below relies on the node
    // object surviving the sort.
    CDNode* node = tree.FindNodeByID(target);
    const QString freeBefore = h.freeText();

    // F2 on the selected node, as on any desktop tree.
    h.controller->selectNode(0, node);
    h.tree()->setFocus();
    QTest::keyClick(h.tree(), Qt::Key_F2);
    QLineEdit* editor = openEditor(h.tree());
    // For a title no editor may open. The block below is then skipped and the remaining checks
    // prove that the key press changed nothing.
    QCOMPARE(editor != nullptr, editable);
    if (editor) {
        QCOMPARE(editor->text(), QString::fromLatin1(node->text));
        // Clearing the field first matters for the rows that type nothing: without it they would
        // commit the old name instead of an empty one.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, escape ? Qt::Key_Escape : Qt::Key_Return);
        QTRY_VERIFY(!openEditor(h.tree())); // Enter commits once the key has been handled
    }

    QCOMPARE(treeText(tree.root()), expected);
    // The label, its field, the tab and the root always agree, at any length.
    const QString label = QString::fromLatin1(tree.root()->text);
    // For a directory target these still compare against "Untitled1", which shows that renaming
    // below the root does not leak into the label.
    QCOMPARE(QString::fromLatin1(h.cd().cdLabel), label);
    QCOMPARE(h.tabCaption(0), label);
    QCOMPARE(h.w.efLabel->text(), label);
    // The node stays selected; rows, sizes and free space stay as they were.
    QCOMPARE(h.controller->selectedNode(0), node);
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Doom", "Zip"}));
    QCOMPARE(h.freeText(), freeBefore);
    // The neighbouring CD must not pick up the new label.
    QCOMPARE(h.cd(1).cdLabel, QByteArray("Untitled2"));
}

void TestCDTreeMode::renamedNodeStaysSelectedAfterResort()
{
    CDHarness h;
    buildTree(h);
    const CDTree& tree = h.cd().tree;
    CDNode* tools = tree.FindNodeByID("D1");
    CDTreeModel* model = h.controller->cdSet().treeModel(0);
    const QModelIndex zip = model->indexForNode(tree.FindNodeByID("S2"));
    // A precondition: without it, the expansion check after the rename could not tell a kept state
    // from a lost one.
    QVERIFY(h.tree()->isExpanded(model->indexForNode(tools)));

    // Through the model as the editor commits; the level re-sorts and the
    // directory keeps its selection, expansion and children.
    QVERIFY(model->setData(model->indexForNode(tools), QStringLiteral("Zeta")));
    // The sorted level is Doom 0, Games 1, Zeta 2, so the directory has moved from the first row
    // to the last.
    QCOMPARE(tools->row(), 2);
    QCOMPARE(h.controller->selectedNode(0), tools);
    // The index is asked for again because the row changed; one fetched before the rename would
    // still carry the old row.
    QVERIFY(h.tree()->isExpanded(model->indexForNode(tools)));
    QCOMPARE(h.tree()->currentIndex(), model->indexForNode(tools));
    QCOMPARE(h.tree()->toolTip(), QStringLiteral("Zeta"));
    // A plain index is not updated when rows move. Zip's parent moved but Zip did not, so the old
    // index may still be used only if it leads to the same node.
    QVERIFY(!zip.isValid() || model->nodeForIndex(zip) == tree.FindNodeByID("S2"));

    // A taken name and the other roles are refused, titles are not editable.
    QVERIFY(!model->setData(model->indexForNode(tools), QStringLiteral("doom")));
    QVERIFY(!model->setData(model->indexForNode(tools), QStringLiteral("Other"), Qt::DisplayRole));
    QVERIFY(!(model->flags(model->indexForNode(tree.FindNodeByID("S1"))) & Qt::ItemIsEditable));
    // The model refuses the write itself and does not rely on callers having looked at the flags.
    QVERIFY(!model->setData(model->indexForNode(tree.FindNodeByID("S1")), QStringLiteral("Quake")));
    QCOMPARE(tree.FindNodeByID("S1")->text, QByteArray("Doom"));
    QCOMPARE(tools->text, QByteArray("Zeta"));
}

void TestCDTreeMode::directoryNumbersRestartAfterNew()
{
    CDHarness h;
    const CDTree& tree = h.cd().tree;
    QCOMPARE(h.addDirectory(tree.root(), "first")->id(), QByteArray("D1"));
    QCOMPARE(h.addDirectory(tree.root(), "second")->id(), QByteArray("D2"));
    // The answer has to be waiting before newCD() is called, because the question is put during
    // that call.
    h.dialogs.queueConfirm(true);
    h.controller->newCD();
    // The same tree reference is used after the reset, so clearing a CD must empty its tree in
    // place. Numbering starts again at D1 instead of going on to D3.
    QCOMPARE(h.addDirectory(tree.root(), "third")->id(), QByteArray("D1"));
    // addDirectory turns "third" into "Third", whereas a rename in place keeps the text exactly as
    // typed.
    QCOMPARE(treeText(tree.root()), QByteArray("Untitled1:R{Third:D1}"));
}

void TestCDTreeMode::nodeColours_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QColor>("highlight"); // invalid: the style's own
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("colour"); // when not selected

    const QList<std::pair<QByteArray, QColor>> kinds = {
        {"R", QColor(255, 0, 0)}, {"D1", QColor(0, 0, 0)}, {"S1", QColor(0, 0, 255)}, {"M45", QColor(0, 128, 0)}};
    QList<std::pair<QString, QColor>> looks;
    // The available styles depend on the platform, so the number of rows does too: each look adds
    // four kinds times two selection states, eight rows.
    for (const QString& style : QStyleFactory::keys())
        looks.append({style, QColor()});
    // White on this colour has a contrast of only about 1.27 (luminance about 0.78, so 1.05 /
    // 0.83). These rows therefore pass only if the view darkens the fill and does not use the
    // palette's highlight as it is.
    looks.append({QStringLiteral("Fusion"), QColor(204, 232, 255)}); // a pale selection colour
    for (const auto& [style, highlight] : looks) {
        for (const auto& [id, colour] : kinds) {
            for (bool selected : {false, true}) {
                const QByteArray name =
                    style.toLatin1() + (highlight.isValid() ? " pale" : "") + ' ' + id + (selected ? " selected" : "");
                QTest::newRow(name.constData()) << style << highlight << id << selected << colour;
            }
        }
    }
}

void TestCDTreeMode::nodeColours()
{
    QFETCH(QString, style);
    QFETCH(QColor, highlight);
    QFETCH(QByteArray, id);
    QFETCH(bool, selected);
    QFETCH(QColor, colour);
    // setStyle() does not take ownership, and locals are destroyed in reverse order, so this has
    // to be declared before the harness.
    std::unique_ptr<QStyle> look(QStyleFactory::create(style)); // outlives the widgets
    QVERIFY(look);
    CDHarness h;
    h.tree(0)->setStyle(look.get());
    if (highlight.isValid()) {
        QPalette pal = h.tree(0)->palette();
        pal.setColor(QPalette::Highlight, highlight);
        h.tree(0)->setPalette(pal);
    }
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    h.controller->setViewMode(ViewMode::Tree);
    const CDTree& tree = h.cd().tree;
    CDNode* games = h.addDirectory(tree.root(), "Games");
    h.controller->selectNode(0, games);
    h.controller->addTitles({CDHarness::software("Doom", "1.0", 1)});
    h.controller->selectNode(0, tree.root());
    h.controller->addTitles({CDRow{"Song", "2.0", "MUSIC", "M45"}});
    QCOMPARE(treeText(tree.root()), QByteArray("Untitled1:R{Games:D1{Doom:S1},Song:M45}"));

    const CDNode* node = tree.FindNodeByID(id);
    // Something else must hold the selection when the node is drawn unselected: the root for the
    // directory row, the directory for the others.
    const CDNode* other = node == games ? tree.root() : games;
    h.controller->selectNode(0, selected ? node : other);
    const QModelIndex index = h.controller->cdSet().treeModel(0)->indexForNode(node);
    QRect text = h.tree()->visualRect(index);
    // The node's text only, past its icon.
    text.setLeft(text.left() + h.tree()->style()->pixelMetric(QStyle::PM_SmallIconSize) + 8);
    // visualRect() is in viewport coordinates, so the viewport is grabbed and not the whole tree
    // widget.
    const QImage shot = h.tree()->viewport()->grab().toImage();

    if (!selected) {
        // The tolerance allows for smoothed glyph edges. The white check below is exact and covers
        // the background inside the rectangle as well, so that may not be pure white.
        QVERIFY(hasColour(shot, text, colour, 24));
        QVERIFY(!hasColour(shot, text, Qt::white, 0));
    } else {
        QVERIFY(hasColour(shot, text, Qt::white, 24));
        // Black is left out, so the directory rows are judged by their white text and the fill
        // alone.
        if (colour != QColor(0, 0, 0)) // a focus frame may be drawn in black
            QVERIFY(!hasColour(shot, text, colour, 24));
        // The fill behind the white text, right of the text, reads well.
        const QColor fill = shot.pixelColor(text.right() - 2, text.center().y());
        QVERIFY2(contrastWithWhite(fill) >= 3.0, qPrintable(fill.name()));
    }
}

QTEST_MAIN(TestCDTreeMode)
#include "tst_cdtreemode.moc"
