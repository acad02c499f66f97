// Undo and redo of the edits of a designed CD: every step puts the CD back
// exactly (rows, tree with IDs and directory counter, label, capacity, file
// name, client, selection, free space), one history per tab.
#include "cdharness.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

using namespace lorvo;
using lorvo::test::CDHarness;

namespace {

// Everything a step must give back, as the user sees it and as it is stored.
struct Seen {
    // The stored side: rows, tree nodes, directory counter, label, capacity and file name. The
    // other members are read from the selection, the controller and the widgets, so a step that
    // restores the data but leaves a field or caption stale still compares unequal.
    CDState state;
    std::vector<QByteArray> selectedRowIds;
    int selectedNode = -1;
    QByteArray client;
    QString free, caption, labelField, capacityField;
    // Memberwise, so a new field is compared at once, but describe() must be extended by hand or a
    // mismatch in that field prints two equal texts.
    bool operator==(const Seen&) const = default;
};

// A negative i means the current tab. The client, free space and the two edit fields are read
// without a tab index, so a snapshot is coherent when k is the tab on show, as in the calls here.
Seen seen(CDHarness& h, int i = -1)
{
    const int k = i < 0 ? h.current() : i;
    Seen s;
    s.state = h.controller->cdSet().state(k);
    for (int r : h.controller->selectedRows(k))
        s.selectedRowIds.push_back(h.cd(k).rows[size_t(r)].id);
    // The place in the tree rather than the pointer, so snapshots stay comparable even if a step
    // puts another node object in the same place.
    s.selectedNode = h.cd(k).tree.indexOf(h.controller->selectedNode(k));
    s.client = h.controller->client();
    s.free = h.freeText();
    s.caption = h.tabCaption(k);
    s.labelField = h.w.efLabel->text();
    s.capacityField = h.w.efCapacity->text();
    return s;
}

QByteArray describe(const Seen& s)
{
    QByteArray out = "rows:";
    for (const CDRow& r : s.state.rows)
        out += " " + r.title + "/" + r.id;
    out += "\ntree:";
    // A node prints as text(id)^parent, which shows a node that came back under the wrong parent
    // even when its text and ID are right.
    for (const CDStateNode& n : s.state.nodes)
        out += " " + n.text + "(" + n.id + ")^" + QByteArray::number(n.parent);
    out += "\ncounter " + QByteArray::number(s.state.directoryCounter) + " label " + s.state.label + " capacity " +
           QByteArray::number(s.state.capacity) + " file " + s.state.fileName.toUtf8() + " client " + s.client +
           "\nfree " + s.free.toUtf8() + " caption " + s.caption.toUtf8() + " fields " + s.labelField.toUtf8() + "/" +
           s.capacityField.toUtf8() + " node " + QByteArray::number(s.selectedNode) + " rows";
    for (const QByteArray& id : s.selectedRowIds)
        out += " " + id;
    return out;
}

// A macro, so that a failed QVERIFY2 returns from the test function itself. Both arguments are
// expanded twice, once to compare and once for the message, so they must have no side effects;
// seen(h) only reads.
#define COMPARE_SEEN(actual, expected)                                                                                 \
    QVERIFY2((actual) == (expected),                                                                                   \
             ("\nactual:\n" + describe(actual) + "\nexpected:\n" + describe(expected)).constData())

// Size and ID both derive from the code: title("Doom", 7) has size 7.5 and ID S7. Titles meant to
// be distinct need distinct codes, and the half unit carries a decimal part into the free space.
CDRow title(const QByteArray& name, qint64 code)
{
    return CDRow{name, QByteArray::number(code) + ".5", "GAMES", "S" + QByteArray::number(code)};
}

// The node of the current CD whose text is `text`.
const CDNode* nodeNamed(CDHarness& h, const QByteArray& text)
{
    // The first match in preorder wins, so a script should keep its node texts unique. The
    // comparison is exact, including case.
    for (const CDNode* n : h.cd().tree.preorder()) {
        if (n->text == text)
            return n;
    }
    return nullptr;
}

// Sends real key events, because QLineEdit::setText would not emit textEdited. The first key
// replaces the selected old text and each further key is a change of its own: 700 passes through 7
// and 70. An empty text sends no key and leaves the field as it was.
void typeInto(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Runs one command of a script; true when it is an edit that makes one step.
bool run(CDHarness& h, const QString& command)
{
    // "add:Beta=2,Alpha=1" splits into the op "add" and the args "Beta=2" and "Alpha=1". Only the
    // first colon separates; a command without one, such as "remove", has an empty argument list.
    const QString op = command.section(QLatin1Char(':'), 0, 0);
    const QString arg = command.section(QLatin1Char(':'), 1);
    const QStringList args = arg.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (op == QLatin1String("add")) { // titles named "<name>=<code>"
        std::vector<CDRow> rows;
        for (const QString& a : args)
            rows.push_back(title(a.section('=', 0, 0).toLatin1(), a.section('=', 1).toLongLong()));
        // The result true states what is expected, not what happened: an add that was refused
        // would show up later as a wrong step count.
        h.controller->addTitles(rows);
        return true;
    }
    if (op == QLatin1String("tree") || op == QLatin1String("list")) {
        h.controller->setViewMode(op == QLatin1String("tree") ? ViewMode::Tree : ViewMode::List);
        return false;
    }
    if (op == QLatin1String("select")) { // a node by its text
        h.controller->selectNode(h.current(), nodeNamed(h, arg.toLatin1()));
        return false;
    }
    if (op == QLatin1String("rows")) { // list rows by title
        std::vector<int> rows;
        for (const QString& a : args) {
            for (size_t r = 0; r < h.cd().rows.size(); ++r) {
                if (h.cd().rows[r].title == a.toLatin1())
                    rows.push_back(int(r));
            }
        }
        h.controller->selectRows(h.current(), rows);
        return false;
    }
    if (op == QLatin1String("dir")) {
        // The answer must be queued before the command that asks for it; the confirmation for
        // "new" follows the same order.
        h.dialogs.queueInput(arg);
        h.controller->createDirectory();
        return true;
    }
    if (op == QLatin1String("remove")) {
        h.controller->removeSelected();
        return true;
    }
    if (op == QLatin1String("new")) {
        h.dialogs.queueConfirm(true);
        h.controller->newCD();
        return true;
    }
    if (op == QLatin1String("move")) { // "node>target" by texts
        const CDTreeModel* model = h.controller->cdSet().treeModel(h.current());
        const CDNode* node = nodeNamed(h, arg.section('>', 0, 0).toLatin1());
        const CDNode* target = nodeNamed(h, arg.section('>', 1).toLatin1());
        // The move goes through the model's drag and drop, not through a direct call on the tree.
        // mimeData() hands ownership to the caller, hence the unique_ptr.
        std::unique_ptr<QMimeData> mime(model->mimeData({model->indexForNode(node)}));
        // Row and column -1 mean a drop on the target item itself, not between its children. The
        // cast is needed because treeModel() is held as a pointer to const while dropMimeData() is
        // not const.
        const_cast<CDTreeModel*>(model)->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, model->indexForNode(target));
        return true;
    }
    if (op == QLatin1String("label")) {
        typeInto(h.w.efLabel, arg);
        return true;
    }
    if (op == QLatin1String("capacity")) {
        typeInto(h.w.efCapacity, arg);
        return true;
    }
    if (op == QLatin1String("open")) { // a file with a directory of two titles and another client
        DesignedCD file;
        file.cdLabel = "OPENED";
        file.cdCapacity = 650;
        file.cdFileName = QStringLiteral("/tmp/opened.cd");
        file.tree.CreateRoot(file.cdLabel);
        CDNode* dir = file.tree.addChild(file.tree.root(), "Docs", "D1");
        // Matches the ID D1 given to Docs by hand, so that the next directory made in this CD does
        // not take the same number.
        file.tree.setDirectoryCounter(1);
        for (qint64 code : {501, 502}) {
            const CDRow row = title("Opened" + QByteArray::number(code), code);
            // A title's node carries the ID of its row, here S501 and S502, which ties the tree to
            // the list.
            file.tree.addChild(dir, row.title, row.id);
            file.rows.push_back(row);
        }
        h.controller->loadCD(h.current(), test::asLoaded(file, "Opener"), file.cdFileName);
        return true;
    }
    // qFatal does not return, so a mistyped command stops the run instead of passing as a command
    // that makes no step, and no return value is needed after it.
    qFatal("unknown script command %s", qPrintable(command));
}

} // namespace

// Every test builds its own CDHarness, so no history or selection carries over from one test, or
// one script, to the next.
class TestCDHistory : public QObject {
    Q_OBJECT

private slots:
    void sequencesUndoAndRedoExactly_data();
    void sequencesUndoAndRedoExactly();
    void directoryOfTwentyComesBack();
    void newEditDropsTheRedoBranch();
    void typingIsOneStep();
    void historiesPerTab();
    void saveKeepsHistoryAndTooltipTellsUnsaved();
    void refusedEditsMakeNoStep();
};

void TestCDHistory::sequencesUndoAndRedoExactly_data()
{
    QTest::addColumn<QStringList>("script");
    // Selecting Alpha makes no step, yet it changes what undoing the add of Delta must bring back:
    // the selection as it stood just before that add.
    QTest::newRow("adds in list mode") << QStringList{"add:Beta=2,Alpha=1", "add:Gamma=3", "rows:Alpha", "add:Delta=4"};
    QTest::newRow("remove rows") << QStringList{"add:Beta=2,Alpha=1,Gamma=3", "rows:Alpha,Gamma", "remove"};
    // Seven steps. Removing Games takes Sub, Doom and Quake with it and leaves Tools; the
    // directory made afterwards shows whether the counter survives undo and redo around a removal.
    QTest::newRow("nested directory removal") << QStringList{
        "tree",        "dir:games",        "select:Games", "dir:sub",      "select:Sub", "add:Doom=7", "select:Games",
        "add:Quake=8", "select:Untitled1", "dir:tools",    "select:Games", "remove",     "dir:again"};
    QTest::newRow("tree moves") << QStringList{"tree",       "dir:a",       "dir:b",    "select:A",
                                               "add:Doom=7", "move:Doom>B", "move:A>B", "select:Untitled1",
                                               "add:Zork=9"};
    QTest::newRow("new") << QStringList{"add:Alpha=1", "label:DISK", "capacity:700", "new", "add:Beta=2"};
    QTest::newRow("open") << QStringList{"add:Alpha=1", "open", "tree", "select:Docs", "remove", "open"};
    // The add and the capacity edits stand between the two label edits, so these stay separate
    // steps. A capacity of 1 is less than Alpha's size of 1.5, which also covers free space when
    // the titles do not fit.
    QTest::newRow("label and capacity") << QStringList{"label:ONE", "add:Alpha=1", "capacity:1", "label:TWO",
                                                       "capacity:0"};
}

void TestCDHistory::sequencesUndoAndRedoExactly()
{
    QFETCH(QStringList, script);
    CDHarness h;
    // Two lists are needed because selecting between edits makes after[k - 1] differ from
    // before[k]: undo must reach the state just before its edit, redo the state just after it.
    std::vector<Seen> before, after;
    for (const QString& command : script) {
        // Taken ahead of every command, since only the result of run() tells whether it was an
        // edit; for the others the snapshot is dropped.
        const Seen s = seen(h);
        if (run(h, command)) {
            before.push_back(s);
            after.push_back(seen(h));
        }
    }
    QUndoStack* history = h.controller->historyOf(0);
    // One step for each edit: a refused edit, or one split in two, fails here before the states
    // are compared.
    QCOMPARE(history->count(), int(before.size()));
    // The test comes before the decrement, so the unsigned index runs down to 0 and an empty list
    // is skipped: three steps give 2, 1, 0.
    for (size_t k = before.size(); k-- > 0;) {
        QVERIFY(history->canUndo());
        history->undo();
        COMPARE_SEEN(seen(h), before[k]);
    }
    QVERIFY(!history->canUndo());
    for (size_t k = 0; k < after.size(); ++k) {
        history->redo();
        COMPARE_SEEN(seen(h), after[k]);
    }
    QVERIFY(!history->canRedo());
}

void TestCDHistory::directoryOfTwentyComesBack()
{
    CDHarness h;
    h.controller->setViewMode(ViewMode::Tree);
    CDNode* dir = h.addDirectory(h.cd().tree.root(), "Twenty");
    CDNode* inner = h.addDirectory(dir, "Inner");
    for (int k = 0; k < 20; ++k) {
        // Titles go into the selected node: T0 to T9 into Twenty, T10 to T19 into Inner, so the
        // removal has to reach two levels down.
        h.controller->selectNode(0, k < 10 ? dir : inner);
        h.controller->addTitles({title("T" + QByteArray::number(k), 100 + k)});
    }
    h.controller->selectNode(0, dir);
    const Seen full = seen(h);
    h.controller->removeSelected();
    QVERIFY(h.cd().rows.empty());
    // Only the root is left, so the single undo below has to rebuild both directories and all
    // twenty titles.
    QCOMPARE(h.cd().tree.preorder().size(), size_t(1));
    h.controller->history()->undo();
    COMPARE_SEEN(seen(h), full);
    // The next directory is numbered as if nothing had happened.
    h.dialogs.queueInput(QStringLiteral("Next"));
    h.controller->createDirectory();
    // Twenty and Inner took D1 and D2. Any other ID here would mean that the removal or its undo
    // had moved the directory counter.
    QVERIFY(h.cd().tree.FindNodeByID("D3"));
}

void TestCDHistory::newEditDropsTheRedoBranch()
{
    CDHarness h;
    h.controller->addTitles({title("Alpha", 1)});
    h.controller->addTitles({title("Beta", 2)});
    QUndoStack* history = h.controller->historyOf(0);
    history->undo();
    QVERIFY(history->canRedo());
    h.controller->addTitles({title("Gamma", 3)});
    QVERIFY(!history->canRedo());
    // Alpha and Gamma; the step of Beta was deleted when Gamma was pushed on top of the undone
    // position.
    QCOMPARE(history->count(), 2);
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Alpha", "Gamma"}));
    history->undo();
    QCOMPARE(h.rowTitles(), QList<QByteArray>{"Alpha"});
    history->redo();
    QCOMPARE(h.rowTitles(), (QList<QByteArray>{"Alpha", "Gamma"}));
}

void TestCDHistory::typingIsOneStep()
{
    CDHarness h;
    QUndoStack* history = h.controller->historyOf(0);
    typeInto(h.w.efLabel, QStringLiteral("MYDISK"));
    typeInto(h.w.efCapacity, QStringLiteral("700"));
    // Nine keys but two steps: keys typed in one field merge, while the change to the other field
    // starts a new step.
    QCOMPARE(history->count(), 2);
    h.controller->addTitles({title("Alpha", 1)});
    typeInto(h.w.efLabel, QStringLiteral("X"));
    // The add lies between MYDISK and X, so the new typing may not merge into the first label
    // step.
    QCOMPARE(history->count(), 4);
    history->undo();
    QCOMPARE(h.cd().cdLabel, QByteArray("MYDISK"));
    QCOMPARE(h.tabCaption(0), QStringLiteral("MYDISK"));
    QCOMPARE(h.cd().tree.root()->text, QByteArray("MYDISK"));
    // These two take back the add of Alpha and then the capacity of 700, so the free space equals
    // the full 675 again.
    history->undo();
    history->undo();
    QCOMPARE(h.cd().cdCapacity, 675);
    QCOMPARE(h.w.efCapacity->text(), QStringLiteral("675"));
    QCOMPARE(h.freeText(), QStringLiteral("675"));
    history->undo();
    QCOMPARE(h.cd().cdLabel, QByteArray("Untitled1"));
    QCOMPARE(h.w.efLabel->text(), QStringLiteral("Untitled1"));
    // Typed back to where it was: no step left.
    typeInto(h.w.efLabel, QStringLiteral("Untitled"));
    // This key merges into the typing before it, giving a step from Untitled1 to Untitled1, which
    // must vanish rather than stay as an undo that does nothing.
    QTest::keyClick(h.w.efLabel, Qt::Key_1);
    QCOMPARE(history->index(), 0);
    QVERIFY(!history->canUndo());
}

void TestCDHistory::historiesPerTab()
{
    CDHarness h;
    h.controller->addTitles({title("One", 1)});
    h.w.pageControl->setCurrentIndex(1);
    // The undo group follows the page on show, so history() acts on the current tab while
    // historyOf() reaches a stack by its index.
    QCOMPARE(h.controller->history()->activeStack(), h.controller->historyOf(1));
    QVERIFY(!h.controller->history()->canUndo());
    h.controller->addTitles({title("Two", 2)});
    h.controller->addTitles({title("Three", 3)});
    h.controller->history()->undo();
    QCOMPARE(h.rowTitles(1), QList<QByteArray>{"Two"});
    QCOMPARE(h.rowTitles(0), QList<QByteArray>{"One"});
    h.w.pageControl->setCurrentIndex(0);
    h.controller->history()->undo();
    QVERIFY(h.cd(0).rows.empty());
    QCOMPARE(h.freeText(), QStringLiteral("675"));
    QCOMPARE(h.rowTitles(1), QList<QByteArray>{"Two"});
    // Still 2 although Three is undone: undo moves the position in the stack and keeps the step
    // for redo.
    QCOMPARE(h.controller->historyOf(1)->count(), 2);
}

void TestCDHistory::saveKeepsHistoryAndTooltipTellsUnsaved()
{
    CDHarness h;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.cd"));
    QCOMPARE(h.w.pageControl->tabToolTip(0), QString());
    h.controller->addTitles({title("Alpha", 1)});
    QCOMPARE(h.w.pageControl->tabToolTip(0), CDSetWidget::unsavedHint());
    QCOMPARE(h.w.pageControl->tabToolTip(1), QString());
    QVERIFY(h.controller->saveCD(0, path, QDate(2024, 1, 2)).ok());
    QCOMPARE(h.w.pageControl->tabToolTip(0), QString());
    QCOMPARE(h.tabCaption(0), QStringLiteral("Untitled1"));
    QUndoStack* history = h.controller->historyOf(0);
    QVERIFY(history->canUndo());
    // Leaves the saved position in the stack, so the tab counts as unsaved again although nothing
    // new was typed; the redo below returns to that position and clears the hint.
    history->undo();
    QVERIFY(h.cd().rows.empty());
    QCOMPARE(h.w.pageControl->tabToolTip(0), CDSetWidget::unsavedHint());
    // The file name that the Save gave is not taken back by the undo.
    QCOMPARE(h.cd().cdFileName, path);
    history->redo();
    QCOMPARE(h.w.pageControl->tabToolTip(0), QString());
}

void TestCDHistory::refusedEditsMakeNoStep()
{
    CDHarness h;
    QUndoStack* history = h.controller->historyOf(0);
    h.controller->addTitles({title("Alpha", 1)});
    QCOMPARE(history->count(), 1);
    h.controller->addTitles({title("Alpha", 1)}); // a duplicate: refused with its message
    // Clears whatever the adds left selected, so that the removal really meets an empty selection.
    h.controller->selectRows(0, {});
    h.controller->removeSelected(); // nothing selected
    h.controller->setViewMode(ViewMode::Tree);
    h.controller->selectNode(0, h.cd().tree.root());
    h.controller->removeSelected(); // the root
    h.dialogs.queueInput(QStringLiteral("   "));
    h.controller->createDirectory(); // an empty name
    h.dialogs.queueConfirm(false);
    h.controller->newCD(); // answered No
    // Checked once after all refusals: the count is still that of the first add, so none of them
    // pushed a step, not even an empty one.
    QCOMPARE(history->count(), 1);
    QCOMPARE(h.rowTitles(), QList<QByteArray>{"Alpha"});
}

QTEST_MAIN(TestCDHistory)
#include "tst_cdhistory.moc"
