// Saved-CD files through the real main window (Save, Save All, Open, files
// dropped on the window) and the details panel and hints of the CD views.
#include "gui/cds/integeredit.h"
#include "gui/pictures/detailspanel.h"
#include "gui/pictures/fullscreen.h"
#include "gui/savedcd/savedcdcommands.h"
#include "mainwindowharness.h"

#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

using namespace lorvo;
using namespace lorvo::test;

namespace {

// Takes the list by value, so sorting leaves the caller's list alone. Comparing two sorted lists
// checks which rows are there, not their order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Files dropped from the desktop, delivered as the platform would.
void dropFiles(MainWindowHarness& h, const QStringList& paths)
{
    // The events only point at the mime data, so it has to outlive both of them. sendEvent
    // delivers before it returns, which makes a local object enough.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    // The events go straight to the window with no hit test on its children, so the point only has
    // to lie inside it: the middle, 5 pixels above the lower edge.
    const QPointF at(h.w().width() / 2.0, h.w().height() - 5.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&h.w(), &enter);
    // Qt offers a drop only to a widget that accepted the drag first, so the enter event is
    // checked before the drop is sent. A failed QVERIFY leaves only this helper; the calling test
    // runs on with the failure recorded.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&h.w(), &drop);
}

// Goes through real mouse events, so the selection, the details and the hint all react as they
// would for a user. The selectNode call of the harness involves no such mouse movement here.
void clickNode(MainWindowHarness& h, const CDNode* node)
{
    // The mouse comes to rest on the view first, then clicks.
    QTest::mouseMove(h.tree()->viewport(), nodeCentre(h, node));
    QTest::mouseClick(h.tree()->viewport(), Qt::LeftButton, {}, nodeCentre(h, node));
}

void clickRow(MainWindowHarness& h, const char* id)
{
    const int row = FindRowByID(h.cd().rows, id);
    // The position in cd().rows is translated into an index of the list's model, because
    // visualRect needs a model index. The ID must belong to a row of the current CD.
    const QModelIndex idx = h.cds().cdSet().listModel(h.current())->indexForRow(row);
    QTest::mouseMove(h.list()->viewport(), h.list()->visualRect(idx).center());
    QTest::mouseClick(h.list()->viewport(), Qt::LeftButton, {}, h.list()->visualRect(idx).center());
}

// A node renamed in place: F2, the new text, Enter.
void renameInPlace(MainWindowHarness& h, const CDNode* node, const QString& text)
{
    // F2 edits the current item, so the node has to be selected and the tree focused before the
    // key is sent.
    h.selectNode(node);
    h.tree()->setFocus();
    QTest::keyClick(h.tree(), Qt::Key_F2);
    QLineEdit* editor = nullptr;
    // The in-place editor is a child of the viewport. Qt deletes a closed editor later, not at
    // once, so one from an earlier rename may still be found here; the visible one is the one in
    // use.
    for (QLineEdit* e : h.tree()->viewport()->findChildren<QLineEdit*>()) {
        if (e->isVisible())
            editor = e;
    }
    QVERIFY(editor);
    // Typing replaces a selection, so the old name is gone whatever the editor had selected when
    // it opened.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    const QPointer<QLineEdit> open = editor; // deleted once closed
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!open || !open->isVisible()); // Enter commits once the key has been handled
}

} // namespace

// Each test drives a real main window over the folder of a catalogue written by init. Dialogs are
// scripted: an answer is queued before the click that needs it, and the log is read afterwards.
// Tabs count from 0, so cd(0) is CD 1, and a call without a number means the current tab. Trees
// are compared as text such as "BACKUP:R{Games:D1{Doom:S20}}": name, then ID, with children in
// braces; R is the root, D a directory and S a title.
class TestMainWindowFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogueFixture> m_fx;

    // CD 1 labelled BACKUP, capacity 650, client ACME: DOOM and alpha under
    // the root, Doom inside the directory Games; saved to `file`.
    void composeAndSave(MainWindowHarness& h, const QString& file)
    {
        const test::CDSetWidgets w = h.widgets();
        retype(w.efLabel, QStringLiteral("BACKUP"));
        retype(w.efCapacity, QStringLiteral("650"));
        retype(w.efClient, QStringLiteral("ACME"));
        h.add({RowDOOM, RowAlpha});
        h.click("btnTree");
        // New directories and titles land under the selected node. The root is selected for the
        // directory, then the directory for the title Doom.
        h.selectNode(h.cd().tree.root());
        h.makeDirectory(QStringLiteral("games"));
        // Create Directory turns the typed "games" into "Games", so the node has to be looked up
        // by the capitalised name.
        h.selectNode(h.childNamed(h.cd().tree.root(), "Games"));
        h.add({RowDoom});
        QCOMPARE(h.treeText(), QStringLiteral("BACKUP:R{DOOM:S30,alpha:S40,Games:D1{Doom:S20}}"));
        // Empties the log, so that the kinds compared below come from this save alone.
        h.dialogs.clear();
        h.dialogs.queueSaveFile(file);
        h.click("btnSave");
        // Over the capacity: the warning, then the file.
        QCOMPARE(h.dialogs.kinds(), (QStringList{"beep", "warning", "save"}));
        QVERIFY(QFile::exists(file));
        // Callers start with an empty log and can compare it with just the dialogs they cause
        // themselves.
        h.dialogs.clear();
    }

private slots:
    // Qt Test runs this before each test function and before each row of its data, so files saved
    // by one case do not reach the next. The catalogue must be written before a test builds its
    // window over the folder.
    void init()
    {
        m_fx = std::make_unique<CatalogueFixture>();
        fillCDCatalogue(*m_fx);
        QVERIFY(m_fx->write());
    }

    void saveThenOpenIntoAnotherTab()
    {
        MainWindowHarness h(m_fx->folder());
        const test::CDSetWidgets w = h.widgets();
        const QString file = m_fx->path(QStringLiteral("backup.lrv"));
        composeAndSave(h, file);
        QCOMPARE(h.cd(0).cdFileName, file);
        QCOMPARE(h.filePanel(), file);
        // The three titles take 721.8456 Mb, so 650 - 721.8456 leaves -71.8456. The free space is
        // shown as a negative number and not cut off at 0.
        QCOMPARE(h.freeText(), QStringLiteral("-71.8456"));

        // Changed after the save and not saved again. The ACME expected in the other tab below can
        // therefore come only from the file, not from the CD still open in the first tab.
        retype(w.efClient, QStringLiteral("OTHER"));
        h.clickTab(2);
        QCOMPARE(h.filePanel(), QString());
        h.dialogs.queueOpenFile(file);
        h.click("btnOpen");
        QCOMPARE(h.dialogs.kinds(), QStringList{"open"});
        QCOMPARE(h.dialogs.calls().first().title, QStringLiteral("Open CD"));

        QCOMPARE(h.cd(2).cdLabel, QByteArray("BACKUP"));
        QCOMPARE(w.pageControl->tabText(2), QStringLiteral("BACKUP"));
        QCOMPARE(w.efLabel->text(), QStringLiteral("BACKUP"));
        QCOMPARE(h.cd(2).cdCapacity, 650);
        QCOMPARE(w.efCapacity->text(), QStringLiteral("650"));
        QCOMPARE(w.efClient->text(), QStringLiteral("ACME"));
        // Compared without regard to order; the shape of the tree is compared exactly two lines
        // below.
        QCOMPARE(sorted(h.rowIds(2)), sorted(h.rowIds(0)));
        QCOMPARE(h.list(2)->model()->rowCount(), 3);
        QCOMPARE(h.treeText(2), h.treeText(0));
        QCOMPARE(h.freeText(), QStringLiteral("-71.8456"));
        QCOMPARE(h.cd(2).cdFileName, file);
        QCOMPARE(h.filePanel(), file);

        // CD 1 keeps what it had; its own file name shows again on its tab.
        h.clickTab(0);
        QCOMPARE(h.filePanel(), file);
        QCOMPARE(w.efLabel->text(), QStringLiteral("BACKUP"));
        // The tab between the two was never opened, so a file name here would mean that the load
        // reached more than the current CD.
        QCOMPARE(h.cd(1).cdFileName, QString());
    }

    void saveAllWritesEveryCDWithTitles()
    {
        MainWindowHarness h(m_fx->folder());
        const QString first = m_fx->path(QStringLiteral("first.lrv"));
        composeAndSave(h, first);
        h.clickTab(1);
        h.add({RowAdobe});
        h.clickTab(2);
        // The current tab is the empty CD 3. What its panel shows now must still be there after
        // the other CDs have been written.
        const QString shown = h.filePanel();
        const QString second = m_fx->path(QStringLiteral("second.lrv"));
        // The file exists from the first save. Removing it makes its return proof that Save All
        // wrote it again.
        QFile::remove(first);
        h.dialogs.queueSaveFile(second);
        h.click("btnSaveAll");
        // CD 1 goes to its own file without a dialog, CD 2 asks, CD 3 is empty.
        QCOMPARE(h.dialogs.texts(QStringLiteral("save")).size(), 1);
        QVERIFY(QFile::exists(first));
        QVERIFY(QFile::exists(second));
        QCOMPARE(h.cd(1).cdFileName, second);
        QCOMPARE(h.cd(2).cdFileName, QString());
        QCOMPARE(h.filePanel(), shown);
        QVERIFY(h.dialogs.unanswered().isEmpty());
    }

    // A loaded CD's tree is made anew with its root selected, as after New,
    // so the next Add or Create Directory lands under the root.
    void loadSelectsTheRoot_data()
    {
        // Three routes lead to a load: the Open button, a drop on the window and the files given
        // at start. One test body runs for all of them and expects the same end state.
        QTest::addColumn<QString>("wire");
        QTest::newRow("Open") << "open";
        QTest::newRow("drop") << "drop";
        QTest::newRow("command line") << "command line";
    }
    void loadSelectsTheRoot()
    {
        QFETCH(QString, wire);
        MainWindowHarness h(m_fx->folder());
        const QString file = m_fx->path(QStringLiteral("backup.lrv"));
        composeAndSave(h, file);
        // Puts the selection deep in the old tree, on Doom inside Games. If a load kept it or
        // restored it by ID, the title added below would not land under the root.
        h.selectNode(h.childNamed(h.cd().tree.root(), "Games")->children().front().get());
        QCOMPARE(h.selectedNodeId(), QByteArray("S20"));
        if (wire == QLatin1String("open")) {
            h.dialogs.queueOpenFile(file);
            h.click("btnOpen");
        } else if (wire == QLatin1String("drop")) {
            dropFiles(h, {file});
        } else {
            h.w().savedCDs()->openStartFiles({file});
        }
        QCOMPARE(h.cd().cdFileName, file);
        QCOMPARE(h.selectedNodeId(), QByteArray("R"));
        // The harness reports the selected node; this asks the view itself, where index(0, 0) is
        // the root item. Both have to agree.
        QVERIFY(h.tree()->selectionModel()->isSelected(h.tree()->model()->index(0, 0)));
        h.selectSoftware({RowAdobe});
        h.click("btnAdd");
        // ADOBE DOCS comes after the closing brace of Games, which makes it a child of the root.
        QCOMPARE(h.treeText(), QStringLiteral("BACKUP:R{DOOM:S30,alpha:S40,Games:D1{Doom:S20},ADOBE DOCS:S10}"));
        QVERIFY(!h.dialogs.kinds().contains(QStringLiteral("error")));
    }

    void droppedFiles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("loads");
        QTest::newRow("one .lrv file") << QStringList{"backup.lrv"} << true;
        QTest::newRow("capital extension") << QStringList{"BACKUP.LRV"} << true;
        QTest::newRow("first counts, second ignored") << QStringList{"backup.lrv", "notes.txt"} << true;
        QTest::newRow("first is not a saved CD") << QStringList{"notes.txt", "backup.lrv"} << false;
    }
    void droppedFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, loads);
        MainWindowHarness h(m_fx->folder());
        const QString saved = m_fx->path(QStringLiteral("backup.lrv"));
        composeAndSave(h, saved);
        QVERIFY(QFile::copy(saved, m_fx->path(QStringLiteral("BACKUP.LRV"))));
        // Holds the very bytes of a saved CD, so when it is refused the reason is its name and not
        // its content.
        QVERIFY(QFile::copy(saved, m_fx->path(QStringLiteral("notes.txt"))));

        h.clickTab(1);
        QStringList paths;
        for (const QString& n : names)
            paths << m_fx->path(n);
        dropFiles(h, paths);
        // Neither a load nor a refusal opens a dialog, not even the capacity warning, though this
        // CD is over its 650 Mb.
        QCOMPARE(h.dialogs.kinds(), QStringList());
        if (loads) {
            QCOMPARE(h.w().savedCDs()->droppedFile(), paths.first());
            QCOMPARE(h.cd(1).cdLabel, QByteArray("BACKUP"));
            QCOMPARE(h.widgets().pageControl->tabText(1), QStringLiteral("BACKUP"));
            QCOMPARE(h.treeText(1), h.treeText(0));
            QCOMPARE(h.cd(1).cdCapacity, 650);
            QCOMPARE(h.cd(1).cdFileName, paths.first());
            QCOMPARE(h.filePanel(), paths.first());
        } else {
            QCOMPARE(h.w().savedCDs()->droppedFile(), QString());
            QVERIFY(h.cd(1).rows.empty());
            // The second tab keeps its default label and a bare root: a refused drop leaves the CD
            // as it was.
            QCOMPARE(h.treeText(1), QStringLiteral("Untitled2:R"));
            QCOMPARE(h.filePanel(), QString());
        }
    }

    void renamedTreeSavedAndOpened()
    {
        MainWindowHarness h(m_fx->folder());
        const QString file = m_fx->path(QStringLiteral("renamed.lrv"));
        h.add({RowDOOM});
        h.click("btnTree");
        h.selectNode(h.cd().tree.root());
        h.makeDirectory(QStringLiteral("games"));
        CDNode* games = h.childNamed(h.cd().tree.root(), "Games");
        h.selectNode(games);
        h.add({RowDoom});
        // In the saved file a '*' follows the ID on a node's line, so a name with a '*' in it
        // shows whether such names survive a save and a load. A renamed node also keeps its small
        // first letter, unlike a newly created directory.
        renameInPlace(h, games, QStringLiteral("old*games"));
        // The root's name is the CD's label, so this rename also has to reach the tab and, after
        // the load, the label field.
        renameInPlace(h, h.cd().tree.root(), QStringLiteral("BACKUP*2004"));
        const QString renamed = QStringLiteral("BACKUP*2004:R{DOOM:S30,old*games:D1{Doom:S20}}");
        QCOMPARE(h.treeText(), renamed);
        QCOMPARE(h.widgets().pageControl->tabText(0), QStringLiteral("BACKUP*2004"));

        h.dialogs.queueSaveFile(file);
        h.click("btnSave");
        QCOMPARE(h.cd().cdFileName, file);
        // New asks before it discards the CD. It also resets the tree, so whatever is compared
        // after the Open was read from the file.
        h.dialogs.queueConfirm(true);
        h.click("btnNew");
        QCOMPARE(h.treeText(), QStringLiteral("Untitled1:R"));
        h.dialogs.queueOpenFile(file);
        h.click("btnOpen");
        QCOMPARE(h.treeText(), renamed);
        QCOMPARE(h.cd().cdLabel, QByteArray("BACKUP*2004"));
        QCOMPARE(h.widgets().pageControl->tabText(0), QStringLiteral("BACKUP*2004"));
        QCOMPARE(h.widgets().efLabel->text(), QStringLiteral("BACKUP*2004"));
    }

    void saveKeepsSelectionAndDetails()
    {
        // After an Open a new directory can share its ID with one of the file
        // (D1 twice); Save must not move the selection to the other one, nor
        // let a hidden tab speak to the details panel.
        MainWindowHarness h(m_fx->folder());
        auto* comments = h.w().findChild<QPlainTextEdit*>(QStringLiteral("memComments"));
        const QString file = m_fx->path(QStringLiteral("dirs.lrv"));
        h.click("btnTree");
        h.makeDirectory(QStringLiteral("first"));
        h.selectNode(h.childNamed(h.cd().tree.root(), "First"));
        h.add({RowAdobe});
        h.dialogs.queueSaveFile(file);
        h.click("btnSave");
        h.dialogs.clear();
        h.dialogs.queueConfirm(true);
        h.click("btnNew");
        h.dialogs.queueOpenFile(file);
        h.click("btnOpen");
        h.selectNode(h.cd().tree.root());
        h.makeDirectory(QStringLiteral("second")); // D1 again
        CDNode* second = h.childNamed(h.cd().tree.root(), "Second");
        // Guards the setup: the rest of the test means something only if both directories carry
        // D1. From here on the node is told apart by its pointer, since a lookup by ID could find
        // either.
        QCOMPARE(second->id(), QByteArray("D1"));
        h.selectNode(second);
        // CD 2 holds a selected title of its own.
        h.clickTab(1);
        h.add({RowDOOM});
        h.clickTab(0);
        // Fills the comments with "Manuals" first, so that the empty text after selecting the
        // directory shows a real change.
        h.selectNode(h.cd().tree.FindNodeByID("S10"));
        QCOMPARE(comments->toPlainText(), QStringLiteral("Manuals"));
        h.selectNode(second);
        QCOMPARE(comments->toPlainText(), QString());
        // The answer is for CD 2, which has no file yet. CD 1 already has dirs.lrv and is saved
        // there without asking.
        h.dialogs.queueSaveFile(m_fx->path(QStringLiteral("doom.lrv")));

        h.click("btnSaveAll");
        QCOMPARE(h.cds().selectedNode(0), second);
        QCOMPARE(comments->toPlainText(), QString());
        // Shows where the selection really points: alpha lands in Second. Had it moved to the
        // other D1, alpha would be inside First.
        h.add({RowAlpha});
        QCOMPARE(h.treeText(), QStringLiteral("Untitled1:R{First:D1{ADOBE DOCS:S10},Second:D1{alpha:S40}}"));
    }

    void pictureDoubleClickOpensOneFullScreen()
    {
        MainWindowHarness h(m_fx->folder());
        int opened = 0;
        // The hook sees the form as it opens and counts it. The zero timer fires once the form's
        // event loop runs and closes it, as otherwise the test would wait for a user. The form is
        // the timer's context, so the call is dropped if the form goes first.
        h.w().details()->setFullScreenHook([&opened](TfrmFullScreen& form) {
            ++opened;
            QTimer::singleShot(0, &form, &QDialog::reject);
        });
        h.selectSoftware({RowDOOM});
        QVERIFY(h.w().details()->picturePath().endsWith(QStringLiteral("/30.jpg")));
        auto* picture = h.w().findChild<QWidget*>(QStringLiteral("dbiPic"));
        // A simulated double click also sends an ordinary press and release before it. The count
        // of 1 shows that these do not open a form of their own.
        QTest::mouseDClick(picture, Qt::LeftButton, {}, picture->rect().center());
        QCOMPARE(opened, 1);
        QVERIFY(h.dialogs.calls().isEmpty());
    }

    // A file may spell a code its own way ("S030" for the title with code 30):
    // the software list marks the title as on the CD, Add refuses it as a
    // duplicate, and a save writes the ID as it was read.
    void codeSpelledWithZerosIsTheSameTitle()
    {
        MainWindowHarness h(m_fx->folder());
        const QString file = m_fx->path(QStringLiteral("backup.lrv"));
        composeAndSave(h, file);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        in.close();
        // The two counts make sure that each replacement below hits exactly one place.
        QCOMPARE(bytes.count("\r\nS30 "), 1); // the row
        QCOMPARE(bytes.count("\r\nS30*"), 1); // the node
        // In the row the ID is padded with a blank, so "S30 " becomes "S030" at the same length
        // and the columns after it stay put. In the node the '*' ends the ID, so "S30*" may grow
        // to "S030*".
        bytes.replace("\r\nS30 ", "\r\nS030").replace("\r\nS30*", "\r\nS030*");
        const QString spelled = m_fx->path(QStringLiteral("spelled.lrv"));
        QFile out(spelled);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        // Closing writes out what is still buffered, so the window reads the complete file.
        out.close();

        h.clickTab(1);
        h.dialogs.queueOpenFile(spelled);
        h.click("btnOpen");
        QCOMPARE(h.rowIds(1).count(QStringLiteral("S030")), 1);
        // The mark goes by the number, 30 for both spellings, and not by the text of the ID.
        QCOMPARE(h.w().softwareModel()->markAt(RowDOOM), SoftwareListModel::Mark::OnCD);
        h.dialogs.clear();
        h.add({RowDOOM});
        QCOMPARE(h.dialogs.kinds(), (QStringList{"beep", "error"}));
        QCOMPARE(h.dialogs.texts("error"), QStringList{QStringLiteral("\"DOOM\" already  exists !!!")});
        QCOMPARE(h.cd(1).rows.size(), size_t(3));

        h.dialogs.clear();
        h.click("btnSave"); // to its own file, after the capacity warning
        QFile back(spelled);
        QVERIFY(back.open(QIODevice::ReadOnly));
        // Byte for byte the file that was read: the save brings back "S030" in the row and in the
        // node instead of writing the code anew as "S30".
        QCOMPARE(back.readAll(), bytes);
    }

    void detailsFollowCDViews()
    {
        MainWindowHarness h(m_fx->folder());
        auto* year = h.w().findChild<QLabel*>(QStringLiteral("lblYear"));
        auto* comments = h.w().findChild<QPlainTextEdit*>(QStringLiteral("memComments"));
        h.add({RowDOOM, RowAlpha});
        // The last added row is selected, and its details are shown.
        QCOMPARE(year->text(), QStringLiteral("2001"));
        QCOMPARE(comments->toPlainText(), QStringLiteral("First letters"));

        clickRow(h, "S30");
        QCOMPARE(h.selectedRowIds(), QStringList{"S30"});
        QCOMPARE(year->text(), QStringLiteral("1993"));
        QCOMPARE(comments->toPlainText(), QStringLiteral("Shooter"));
        QVERIFY(h.w().details()->picturePath().endsWith(QStringLiteral("/30.jpg")));
        // The first selected row's title is the list's hint, shown while the mouse rests there.
        QCOMPARE(h.list()->toolTip(), QStringLiteral("DOOM"));
        QCOMPARE(h.hintPanel()->text(), QStringLiteral("DOOM"));
        // S40 is named first, yet the hint stays DOOM: it goes by the order of the rows in the
        // list, not by the order of the IDs passed.
        h.selectRowsById({"S40", "S30"});
        QCOMPARE(h.list()->toolTip(), QStringLiteral("DOOM"));

        // No row: the comments go, the rest stays.
        h.cds().selectRows(0, {});
        QCOMPARE(comments->toPlainText(), QString());
        // Only the comments are cleared without a row; the year is still that of DOOM, the last
        // title shown.
        QCOMPARE(year->text(), QStringLiteral("1993"));

        h.click("btnTree");
        h.selectNode(h.cd().tree.root());
        h.makeDirectory(QStringLiteral("games"));
        CDNode* games = h.childNamed(h.cd().tree.root(), "Games");
        clickNode(h, h.cd().tree.FindNodeByID("S40"));
        QCOMPARE(h.selectedNodeId(), QByteArray("S40"));
        QCOMPARE(year->text(), QStringLiteral("2001"));
        QCOMPARE(comments->toPlainText(), QStringLiteral("First letters"));
        QCOMPARE(h.tree()->toolTip(), QStringLiteral("alpha"));
        QCOMPARE(h.hintPanel()->text(), QStringLiteral("alpha"));

        clickNode(h, h.cd().tree.FindNodeByID("S30"));
        QCOMPARE(year->text(), QStringLiteral("1993"));
        // Kept to compare after the click on the directory, which must not change the picture.
        const QString picture = h.w().details()->picturePath();
        QVERIFY(picture.endsWith(QStringLiteral("/30.jpg")));

        // A directory clears the comments and keeps the year and the picture.
        clickNode(h, games);
        QCOMPARE(h.selectedNodeId(), QByteArray("D1"));
        QCOMPARE(comments->toPlainText(), QString());
        QCOMPARE(year->text(), QStringLiteral("1993"));
        QCOMPARE(h.w().details()->picturePath(), picture);
        QCOMPARE(h.tree()->toolTip(), QStringLiteral("Games"));
        QCOMPARE(h.hintPanel()->text(), QStringLiteral("Games"));

        // The hint is shown when the mouse comes back to the view.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(h.tree(), &leave);
        QCOMPARE(h.hintPanel()->text(), QString());
        // The enter event is sent by hand, with the same point in the tree's own and in global
        // coordinates. Nothing is clicked or selected, so the text that returns is the hint the
        // tree kept.
        QEnterEvent enter(QPointF(2, 2), h.tree()->mapToGlobal(QPointF(2, 2)), h.tree()->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(h.tree(), &enter);
        QCOMPARE(h.hintPanel()->text(), QStringLiteral("Games"));
    }
};

// Supplies the QApplication that widgets need and runs the private slots as tests. The class is
// declared in a .cpp file, so its generated .moc has to be included after it.
QTEST_MAIN(TestMainWindowFiles)
#include "tst_mainwindowfiles.moc"
