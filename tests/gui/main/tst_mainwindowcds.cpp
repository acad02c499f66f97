// The designed CDs in the real main window: start-up state, the Add, Remove,
// New and CD Structure commands, Create Directory, drops from the software
// list, the tab switch and the release of the trees at exit.
#include "gui/cds/cdview.h"
#include "gui/cds/integeredit.h"
#include "mainwindowharness.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

using namespace lorvo;
using lorvo::test::CatalogueFixture;
using lorvo::test::MainWindowHarness;
using namespace lorvo::test; // the software row names

namespace {

// Centre of the row's first column in viewport coordinates, so the point has to be sent to
// view->viewport() and not to the view itself, which also contains the header and frame.
QPoint rowCentre(QAbstractItemView* view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

// Title stretches, Size 58 and right-aligned, CD Name 80, Code hidden.
void checkListColumns(QTreeView* list)
{
    // The checks read the header that is in force now, so the helper can be called again after an
    // add to show that the column setup outlived the model's reset. A QCOMPARE that fails in here
    // leaves this helper only; the test is marked as failed, but its body goes on after the call.
    QHeaderView* header = list->header();
    QCOMPARE(header->sectionResizeMode(CDListModel::Title), QHeaderView::Stretch);
    QCOMPARE(header->sectionSize(CDListModel::Size), 58);
    QCOMPARE(header->sectionSize(CDListModel::CDName), 80);
    QVERIFY(list->isColumnHidden(CDListModel::Code));
    QVERIFY(!list->isColumnHidden(CDListModel::Title));
    // headerData() hands the alignment back in a QVariant, read here as an int. The right-align
    // bit is tested alone, so a vertical flag in the same value does not matter.
    const auto align =
        Qt::Alignment(list->model()->headerData(CDListModel::Size, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    QVERIFY(align & Qt::AlignRight);
    QCOMPARE(list->model()->headerData(CDListModel::CDName, Qt::Horizontal).toString(), QStringLiteral("CD Name"));
}

// Notation of treeText(): name, colon, ID, then the children in braces in tree order. Here the
// root R holds directory D1 and title S30. Tests that build this tree also expect it back from the
// commands that must change nothing.
const QString kBaseTree = QStringLiteral("Untitled1:R{Games:D1,DOOM:S30}");

} // namespace

// Each test builds its own MainWindowHarness on the folder of m_fx, so CDs and recorded dialogs do
// not carry over from one test to the next. The expected figures follow from the sizes in the
// catalogue: DOOM 9.5, ADOBE DOCS 10, alpha 12.3456 and Doom 700, against a usual capacity of 700.
// Free space is the capacity minus the sizes of the titles on the CD.
class TestMainWindowCDs : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogueFixture> m_fx;

private slots:
    // Qt Test calls this before every test function and again before each of its data rows.
    // Assigning the new fixture destroys the one before it. If the write fails, the QVERIFY in
    // here keeps the test itself from running.
    void init()
    {
        m_fx = std::make_unique<CatalogueFixture>();
        lorvo::test::fillCDCatalogue(*m_fx);
        QVERIFY(m_fx->write());
    }

    // line7 is the seventh line of info.txt, from which the start capacity is read. In the last
    // row the file is left out, so line7 goes unused, the capacity falls to 0 and one error is
    // shown.
    void startupState_data()
    {
        QTest::addColumn<QByteArray>("line7");
        QTest::addColumn<bool>("omitInfo");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("700") << QByteArray("700") << false << 700 << QStringList{};
        QTest::newRow("4700") << QByteArray("4700") << false << 4700 << QStringList{};
        QTest::newRow("info.txt missing: 0") << QByteArray() << true << 0 << QStringList{"error"};
    }
    void startupState()
    {
        QFETCH(QByteArray, line7);
        QFETCH(bool, omitInfo);
        QFETCH(int, capacity);
        QFETCH(QStringList, messages);
        if (omitInfo) {
            m_fx->omitFile(QStringLiteral("info.txt"));
        } else {
            QList<QByteArray> info = CatalogueFixture::defaultInfoLines();
            // Index 6 is the seventh line. The other lines keep their defaults, so the capacity is
            // the one thing that differs between the rows.
            info[6] = line7;
            m_fx->setInfoLines(info);
        }
        // init() has already written the default catalogue. The changed one must be written before
        // the harness opens the window, because the values checked below are those of start-up.
        QVERIFY(m_fx->write());
        MainWindowHarness h(m_fx->folder());
        // Checked straight after construction, so these are the messages of start-up itself.
        QCOMPARE(h.dialogs.kinds(), messages);

        const test::CDSetWidgets w = h.widgets();
        QCOMPARE(h.current(), 0);
        // The CDs are counted from 0 and their labels from 1: CD 0 is "Untitled1". All three must
        // start alike, not just the one in front.
        for (int i = 0; i < 3; ++i) {
            const QString label = QStringLiteral("Untitled%1").arg(i + 1);
            QCOMPARE(h.cd(i).cdCapacity, capacity);
            QCOMPARE(QString::fromLatin1(h.cd(i).cdLabel), label);
            QCOMPARE(h.cd(i).cdFileName, QString());
            QVERIFY(h.cd(i).rows.empty());
            QCOMPARE(w.pageControl->tabText(i), label);
            // A lone root carrying the label, selected.
            QCOMPARE(h.treeText(i), label + QStringLiteral(":R"));
            QCOMPARE(h.selectedNodeId(i), QByteArray("R"));
            // The root is a row of the model itself, so an empty CD has one top-level row and not
            // zero.
            QCOMPARE(h.cds().cdSet().treeModel(i)->rowCount(), 1);
            checkListColumns(h.list(i));
        }
        // The edit fields, the free space and the file panel exist once and are shared by the
        // tabs; at start they show CD 0.
        QCOMPARE(w.efLabel->text(), QStringLiteral("Untitled1"));
        QCOMPARE(w.efCapacity->text(), QString::number(capacity));
        QCOMPARE(h.freeText(), QString::number(capacity));
        QCOMPARE(h.filePanel(), QString());
        QCOMPARE(h.cds().viewMode(), ViewMode::List);
        QVERIFY(h.list(0)->isVisible());
    }

    // Four ways to give the same command. The test body has one set of expectations for them, so a
    // way that adds twice or skips the refresh stands out.
    void addCommands_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Add button") << "button";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("double click") << "double click";
        QTest::newRow("drop on the CD list") << "drop";
    }
    void addCommands()
    {
        QFETCH(QString, how);
        MainWindowHarness h(m_fx->folder());
        TitleListView* lv = h.w().softwareList();
        // Created after the window, so the refreshes of start-up are not counted.
        QSignalSpy refreshed(&h.cds(), &CDSetWidget::freeSpaceRefreshed);
        // A double click picks the row and adds it in one go. The other ways need the row selected
        // by a single click first.
        if (how == QLatin1String("double click")) {
            QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, rowCentre(lv, RowDOOM));
        } else {
            QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, rowCentre(lv, RowDOOM));
            if (how == QLatin1String("button"))
                h.click("btnAdd");
            else if (how == QLatin1String("enter"))
                QTest::keyClick(lv, Qt::Key_Return);
            else
                QVERIFY(h.sendDrop(h.list(), QPoint(20, 20), h.softwareDrag().get()));
        }
        // Polled with a timeout, because the add need not be finished when the input event
        // returns. The plain checks below rely on this wait.
        QTRY_COMPARE(h.rowIds(), QStringList{"S30"});
        QCOMPARE(h.selectedRowIds(), QStringList{"S30"});
        QCOMPARE(h.treeText(), QStringLiteral("Untitled1:R{DOOM:S30}"));
        QCOMPARE(h.cd().rows[0].sizeText, QByteArray("9.5"));
        QCOMPARE(h.cd().rows[0].cdName, QByteArray("CD01"));
        // 700 - 9.5 = 690.5.
        QCOMPARE(h.freeText(), QStringLiteral("690.5"));
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(h.dialogs.kinds(), QStringList());
        // The model reset of the add leaves the columns as they were set up.
        checkListColumns(h.list());
        QCOMPARE(h.list()->model()->rowCount(), 1);
    }

    void addThreeAtOnce()
    {
        MainWindowHarness h(m_fx->folder());
        QSignalSpy refreshed(&h.cds(), &CDSetWidget::freeSpaceRefreshed);
        // One command with three titles: one refresh is expected at the end, not one per title.
        h.add({RowDOOM, RowAdobe, RowAlpha});
        QStringList ids = h.rowIds();
        // Sorted, so that the check holds whatever order the CD keeps its rows in. The order that
        // matters is tested on the tree below.
        ids.sort();
        QCOMPARE(ids, (QStringList{"S10", "S30", "S40"}));
        QCOMPARE(h.list()->model()->rowCount(), 3);
        // Nodes straight under the root, in the order of the software list.
        QCOMPARE(h.treeText(), QStringLiteral("Untitled1:R{DOOM:S30,ADOBE DOCS:S10,alpha:S40}"));
        // The title added last ends up selected, alone.
        QCOMPARE(h.selectedRowIds(), QStringList{"S40"});
        QCOMPARE(refreshed.count(), 1);
        // 700 - 9.5 - 10 - 12.3456 = 668.1544.
        QCOMPARE(h.freeText(), QStringLiteral("668.1544"));
        QCOMPARE(h.dialogs.kinds(), QStringList());
    }

    // An empty selection is no error: the command ends without a message and without even
    // refreshing the free space.
    void addWithNothingSelected()
    {
        MainWindowHarness h(m_fx->folder());
        QSignalSpy refreshed(&h.cds(), &CDSetWidget::freeSpaceRefreshed);
        h.add({});
        QVERIFY(h.cd().rows.empty());
        QCOMPARE(refreshed.count(), 0);
        QCOMPARE(h.dialogs.kinds(), QStringList());
    }

    void duplicateIsRefused()
    {
        MainWindowHarness h(m_fx->folder());
        h.add({RowDOOM});
        // DOOM is on the CD already and is refused, but the refusal does not stop the rest of the
        // command: Doom, which differs in case alone, counts as another title and goes in.
        h.add({RowDOOM, RowDoom});
        QCOMPARE(h.dialogs.kinds(), (QStringList{"beep", "error"}));
        QCOMPARE(h.dialogs.texts(QStringLiteral("error")), QStringList{"\"DOOM\" already  exists !!!"});
        QStringList ids = h.rowIds();
        ids.sort();
        QCOMPARE(ids, (QStringList{"S20", "S30"}));
        QCOMPARE(h.treeText(), QStringLiteral("Untitled1:R{DOOM:S30,Doom:S20}"));
        // 700 - 9.5 - 700 = -9.5. A CD may be filled beyond its capacity; the free space then goes
        // negative and no message appears.
        QCOMPARE(h.freeText(), QStringLiteral("-9.5"));

        // The same title may go on another CD.
        h.dialogs.clear();
        // The check for duplicates looks at the current CD, so changing the tab is enough to make
        // DOOM acceptable again.
        h.clickTab(1);
        h.add({RowDOOM});
        QCOMPARE(h.rowIds(1), QStringList{"S30"});
        QCOMPARE(h.dialogs.kinds(), QStringList());
        QCOMPARE(h.rowIds(0).size(), 2);
    }

    // The label, capacity, free space and file panel show whichever CD is in front. Each CD is
    // given different values here, so a value left over from the previous tab, or written into the
    // wrong CD, would show.
    void tabSwitchKeepsEachCD()
    {
        MainWindowHarness h(m_fx->folder());
        const test::CDSetWidgets w = h.widgets();
        h.add({RowDOOM});
        retype(w.efLabel, QStringLiteral("FIRST"));
        retype(w.efCapacity, QStringLiteral("650"));
        // 650 - 9.5 = 640.5; retyping the capacity recalculates the free space at once.
        QCOMPARE(h.freeText(), QStringLiteral("640.5"));
        const QString file = m_fx->path(QStringLiteral("first.lrv"));
        // The answer is queued before the click, since the save command asks for the file name
        // while the click is being handled.
        h.dialogs.queueSaveFile(file);
        h.click("btnSave");
        QCOMPARE(h.filePanel(), file);

        h.clickTab(1);
        QCOMPARE(w.efLabel->text(), QStringLiteral("Untitled2"));
        QCOMPARE(w.efCapacity->text(), QStringLiteral("700"));
        QCOMPARE(h.freeText(), QStringLiteral("700"));
        // The file name belongs to the CD and not to the window: CD 1 has not been saved, so the
        // panel is empty again.
        QCOMPARE(h.filePanel(), QString());
        h.add({RowAlpha});
        retype(w.efCapacity, QStringLiteral("800"));
        // 800 - 12.3456 = 787.6544.
        QCOMPARE(h.freeText(), QStringLiteral("787.6544"));

        h.clickTab(2);
        QCOMPARE(w.efLabel->text(), QStringLiteral("Untitled3"));
        QCOMPARE(h.freeText(), QStringLiteral("700"));

        // Coming back must bring up the values typed before, including the file name, and the root
        // of the tree must still carry the new label.
        h.clickTab(0);
        QCOMPARE(w.efLabel->text(), QStringLiteral("FIRST"));
        QCOMPARE(w.efCapacity->text(), QStringLiteral("650"));
        QCOMPARE(h.freeText(), QStringLiteral("640.5"));
        QCOMPARE(h.filePanel(), file);
        QCOMPARE(h.treeText(0), QStringLiteral("FIRST:R{DOOM:S30}"));

        h.clickTab(1);
        QCOMPARE(h.freeText(), QStringLiteral("787.6544"));
        // The stored values of all three CDs are read while CD 1 is in front, which shows that the
        // switches themselves wrote nothing into the others.
        QCOMPARE(h.cd(0).cdCapacity, 650);
        QCOMPARE(h.cd(1).cdCapacity, 800);
        QCOMPARE(h.cd(2).cdCapacity, 700);
        QCOMPARE(h.cd(0).cdFileName, file);
        QCOMPARE(h.cd(1).cdFileName, QString());
        QCOMPARE(w.pageControl->tabText(0), QStringLiteral("FIRST"));
        QCOMPARE(w.pageControl->tabText(1), QStringLiteral("Untitled2"));
    }

    void newCD_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void newCD()
    {
        QFETCH(bool, yes);
        MainWindowHarness h(m_fx->folder());
        const test::CDSetWidgets w = h.widgets();
        // A title on CD 0 serves as a witness: New on CD 1 must leave it alone.
        h.add({RowAdobe});
        h.clickTab(1);
        retype(w.efLabel, QStringLiteral("MINE"));
        retype(w.efCapacity, QStringLiteral("675"));
        h.add({RowDOOM, RowAlpha});
        const QString file = m_fx->path(QStringLiteral("mine.lrv"));
        h.dialogs.queueSaveFile(file);
        // Saving gives the CD a file name, without which the check that New clears it would prove
        // nothing.
        h.click("btnSave");
        const QString treeBefore = h.treeText();
        const QString freeBefore = h.freeText();
        // Forgets the calls made while saving, so that the confirmation has to be the one dialog
        // recorded below.
        h.dialogs.clear();

        h.dialogs.queueConfirm(yes);
        h.click("btnNew");
        QCOMPARE(h.dialogs.texts(QStringLiteral("confirm")), QStringList{"Are you sure?"});
        QCOMPARE(h.dialogs.kinds(), QStringList{"confirm"});
        if (yes) {
            // Yes empties rows and tree together, and the label goes back to the one that belongs
            // to the tab's place: the second tab is "Untitled2" again, not "MINE".
            QVERIFY(h.cd().rows.empty());
            QCOMPARE(h.list()->model()->rowCount(), 0);
            QCOMPARE(h.treeText(), QStringLiteral("Untitled2:R"));
            QCOMPARE(h.selectedNodeId(), QByteArray("R"));
            QCOMPARE(w.pageControl->tabText(1), QStringLiteral("Untitled2"));
            QCOMPARE(w.efLabel->text(), QStringLiteral("Untitled2"));
            QCOMPARE(h.cd().cdLabel, QByteArray("Untitled2"));
            // With no titles left the whole capacity is free, and that is the retyped 675, because
            // New does not put it back to 700.
            QCOMPARE(h.freeText(), QStringLiteral("675"));
            QCOMPARE(h.cd().cdFileName, QString());
            QCOMPARE(h.filePanel(), QString());
        } else {
            QCOMPARE(h.treeText(), treeBefore);
            QCOMPARE(w.pageControl->tabText(1), QStringLiteral("MINE"));
            QCOMPARE(h.freeText(), freeBefore);
            QCOMPARE(h.cd().cdFileName, file);
            QCOMPARE(h.filePanel(), file);
        }
        // Capacity and the other CDs stay.
        QCOMPARE(h.cd().cdCapacity, 675);
        QCOMPARE(h.rowIds(0), QStringList{"S10"});
        QCOMPARE(w.pageControl->tabText(0), QStringLiteral("Untitled1"));
        QCOMPARE(w.pageControl->tabText(2), QStringLiteral("Untitled3"));
    }

    void remove_data()
    {
        QTest::addColumn<bool>("treeMode");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QStringList>("selected"); // row IDs in list mode, one node ID in tree mode
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("free");
        // The tree before the command, expected unchanged where nothing may be removed.
        const QString all = QStringLiteral("Untitled1:R{DOOM:S30,ADOBE DOCS:S10,alpha:S40}");
        // Removing DOOM and alpha leaves ADOBE DOCS: 700 - 10 = 690.
        QTest::newRow("list, Remove button, two rows")
            << false << false << QStringList{"S30", "S40"} << QStringList{"S10"} << "Untitled1:R{ADOBE DOCS:S10}"
            << "690";
        QTest::newRow("list, Delete key, two rows")
            << false << true << QStringList{"S30", "S40"} << QStringList{"S10"} << "Untitled1:R{ADOBE DOCS:S10}"
            << "690";
        // Nothing selected leaves the rows, the tree and the free space of the full CD as they
        // were.
        QTest::newRow("list, nothing selected")
            << false << false << QStringList{} << QStringList{"S10", "S30", "S40"} << all << "668.1544";
        // A title removed in the tree leaves the row list as well: 700 - 9.5 - 12.3456 = 678.1544.
        QTest::newRow("tree, Remove button, a title")
            << true << false << QStringList{"S10"} << QStringList{"S30", "S40"} << "Untitled1:R{DOOM:S30,alpha:S40}"
            << "678.1544";
        QTest::newRow("tree, Delete key, a title")
            << true << true << QStringList{"S10"} << QStringList{"S30", "S40"} << "Untitled1:R{DOOM:S30,alpha:S40}"
            << "678.1544";
        // The root cannot be removed. The key is ignored without a message, and the titles below
        // the root stay.
        QTest::newRow("tree, Delete key, the root")
            << true << true << QStringList{"R"} << QStringList{"S10", "S30", "S40"} << all << "668.1544";
    }
    void remove()
    {
        QFETCH(bool, treeMode);
        QFETCH(bool, byKey);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, rows);
        QFETCH(QString, tree);
        QFETCH(QString, free);
        MainWindowHarness h(m_fx->folder());
        h.add({RowDOOM, RowAdobe, RowAlpha});
        if (treeMode)
            h.click("btnTree");
        QTreeView* view = treeMode ? h.tree() : h.list();
        if (treeMode) {
            // Tree mode uses the first ID alone, so its data rows must name exactly one node.
            h.selectNode(h.cd().tree.FindNodeByID(selected.first().toLatin1()));
        } else {
            // The rows are looked up by ID, so the data does not depend on their order. An empty
            // list still has to reach selectRows(): the add left its last title selected, and
            // without the call the row "nothing selected" would remove alpha.
            std::vector<int> picked;
            for (const QString& id : selected)
                picked.push_back(FindRowByID(h.cd().rows, id.toLatin1()));
            h.cds().selectRows(0, picked);
        }
        if (byKey) {
            // The key goes to the view of the current mode, list or tree, which is given the focus
            // first as it would have when a user presses Delete there.
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Delete);
        } else {
            h.click("btnRemove");
        }
        QStringList ids = h.rowIds();
        ids.sort();
        QCOMPARE(ids, rows);
        QCOMPARE(h.treeText(), tree);
        QCOMPARE(h.freeText(), free);
        QCOMPARE(h.dialogs.kinds(), QStringList());
    }

    void treeModeSwitch()
    {
        MainWindowHarness h(m_fx->folder());
        const test::CDSetWidgets w = h.widgets();
        h.add({RowDOOM, RowAlpha});
        // The add leaves alpha selected. Picking DOOM instead makes sure that the selection found
        // in the tree came from the list and not from the add.
        h.selectRowsById({"S30"});
        QAction* btnTree = h.w().action(QStringLiteral("btnTree"));
        QAction* btnDir = h.w().action(QStringLiteral("btnDir"));

        h.click("btnTree");
        QVERIFY(btnTree->isChecked());
        QCOMPARE(h.cds().viewMode(), ViewMode::Tree);
        QVERIFY(btnDir->isVisible());
        // The three stacks turn together, including those on hidden tabs, so a later tab change
        // has nothing left to switch.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(w.stacks[size_t(i)]->currentWidget(), w.trees[size_t(i)]);
        QVERIFY(h.tree(0)->isVisible());
        QVERIFY(!h.list(0)->isVisible());
        // The list's selected title is the tree's selection.
        QCOMPARE(h.selectedNodeId(), QByteArray("S30"));

        // The mode is shared: another tab shows its tree too.
        h.clickTab(2);
        QVERIFY(h.tree(2)->isVisible());
        h.clickTab(0);

        h.click("btnTree");
        QVERIFY(!btnTree->isChecked());
        QCOMPARE(h.cds().viewMode(), ViewMode::List);
        QVERIFY(!btnDir->isVisible());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(w.stacks[size_t(i)]->currentWidget(), w.lists[size_t(i)]);
        // The selection also survives the way back from the tree to the list.
        QCOMPARE(h.selectedRowIds(), QStringList{"S30"});
    }

    // The counter is the number given to the latest directory. The tree starts with D1, so success
    // makes D2 and leaves 2, while a refused or cancelled command uses up no number and leaves 1.
    void createDirectory_data()
    {
        QTest::addColumn<QByteArray>("under"); // ID of the node selected first
        // An optional without a value means that the dialog was cancelled, which differs from an
        // answer made up of blanks.
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("counter");
        using Answer = std::optional<QString>;
        QTest::newRow("under the root, capitalised")
            << QByteArray("R") << Answer("tools") << "Untitled1:R{Games:D1,DOOM:S30,Tools:D2}" << QStringList{"input"}
            << 2;
        // The parent's own name is no clash, so Games may hold another Games.
        QTest::newRow("under a directory, same name as its parent")
            << QByteArray("D1") << Answer("games") << "Untitled1:R{Games:D1{Games:D2},DOOM:S30}" << QStringList{"input"}
            << 2;
        QTest::newRow("trailing blanks and control characters go")
            << QByteArray("R") << Answer("tools \t  ") << "Untitled1:R{Games:D1,DOOM:S30,Tools:D2}"
            << QStringList{"input"} << 2;
        QTest::newRow("a leading blank stays and nothing is capitalised")
            << QByteArray("R") << Answer(" tools") << "Untitled1:R{Games:D1,DOOM:S30, tools:D2}" << QStringList{"input"}
            << 2;
        // "GAMES  " loses its blanks and then matches Games whatever the case. The command gives
        // up silently: the input dialog is the only call recorded.
        QTest::newRow("name taken, case and trailing blanks ignored")
            << QByteArray("R") << Answer("GAMES  ") << kBaseTree << QStringList{"input"} << 1;
        QTest::newRow("only blanks") << QByteArray("R") << Answer("   ") << kBaseTree << QStringList{"input"} << 1;
        QTest::newRow("cancelled") << QByteArray("R") << Answer() << kBaseTree << QStringList{"input"} << 1;
        // The name is asked for first and the place is checked afterwards, hence input before beep
        // and error.
        QTest::newRow("a title selected")
            << QByteArray("S30") << Answer("tools") << kBaseTree << QStringList{"input", "beep", "error"} << 1;
    }
    void createDirectory()
    {
        QFETCH(QByteArray, under);
        QFETCH(std::optional<QString>, typed);
        QFETCH(QString, tree);
        QFETCH(QStringList, messages);
        QFETCH(int, counter);
        MainWindowHarness h(m_fx->folder());
        h.click("btnTree");
        h.makeDirectory(QStringLiteral("games"));
        // The root is selected so that DOOM lands beside Games and not inside it, as kBaseTree
        // requires.
        h.selectNode(h.cd().tree.root());
        h.add({RowDOOM});
        QCOMPARE(h.treeText(), kBaseTree);
        // Drops the input dialog of the directory made above; the first call recorded from here on
        // is the one under test.
        h.dialogs.clear();

        h.selectNode(h.cd().tree.FindNodeByID(under));
        h.dialogs.queueInput(typed);
        h.click("btnDir");
        QCOMPARE(h.dialogs.kinds(), messages);
        // Every data row gets as far as the input dialog, so there is a first call to look at in
        // each case.
        const lorvo::test::DialogCall& ask = h.dialogs.calls().first();
        QCOMPARE(ask.title, QStringLiteral("Directory Name"));
        QCOMPARE(ask.text, QStringLiteral("Directory Name:"));
        if (messages.contains(QStringLiteral("error")))
            QCOMPARE(h.dialogs.texts(QStringLiteral("error")),
                     QStringList{"Cannot create directory inside software !!!"});
        QCOMPARE(h.treeText(), tree);
        QCOMPARE(h.cd().tree.directoryCounter(), counter);
        // The selection stays where it was, on the parent of a new directory.
        QCOMPARE(h.selectedNodeId(), under);
        // Directories belong to the tree only.
        QCOMPARE(h.rowIds(), QStringList{"S30"});
        // A new directory is shown expanded with everything else.
        for (const CDNode* node : h.cd().tree.preorder())
            QVERIFY(h.tree()->isExpanded(h.cds().cdSet().treeModel(0)->indexForNode(node)) || node->children().empty());
    }

    // Create Directory and Add open the whole tree again, a directory the
    // user had closed included.
    void commandsExpandTheWholeTree_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Create Directory") << "dir";
        QTest::newRow("Add in tree mode") << "add";
        QTest::newRow("Add in list mode") << "list add";
    }
    void commandsExpandTheWholeTree()
    {
        QFETCH(QString, command);
        MainWindowHarness h(m_fx->folder());
        h.click("btnTree");
        h.makeDirectory(QStringLiteral("games"));
        CDNode* games = h.childNamed(h.cd().tree.root(), "Games");
        h.selectNode(games);
        // DOOM goes into Games, because a directory without children would have nothing to
        // collapse or expand.
        h.add({RowDOOM});
        const QModelIndex gamesIndex = h.cds().cdSet().treeModel(0)->indexForNode(games);
        h.tree()->collapse(gamesIndex);
        QVERIFY(!h.tree()->isExpanded(gamesIndex));
        // The commands now work beside Games and not in it. If Games opens again, that is due to
        // the expansion of the whole tree and not to a new child of its own.
        h.selectNode(h.cd().tree.root());
        if (command == QLatin1String("dir")) {
            h.makeDirectory(QStringLiteral("tools"));
        } else if (command == QLatin1String("add")) {
            h.add({RowAdobe});
        } else {
            // The add is made while the list is showing, and the tree is checked after switching
            // back.
            h.click("btnTree");
            h.add({RowAdobe});
            h.click("btnTree");
        }
        // Creating directories leaves input dialogs in the record, so errors are counted instead
        // of expecting an empty record.
        QCOMPARE(h.dialogs.kinds().count(QStringLiteral("error")), 0);
        QVERIFY(h.tree()->isExpanded(gamesIndex));
        QVERIFY(h.tree()->isExpanded(h.cds().cdSet().treeModel(0)->indexForNode(h.cd().tree.root())));
    }

    // A press that moves with the button held never selects the node under
    // the mouse. From the root, which cannot be dragged, nothing happens at
    // all; from another node its drag runs and, without a drop, the
    // selection stays where the press put it.
    void pressMoveKeepsTheSelection_data()
    {
        QTest::addColumn<QByteArray>("pressed"); // empty: below the last node
        QTest::addColumn<QByteArray>("released");
        QTest::addColumn<QByteArray>("selected");
        QTest::addColumn<bool>("drags");
        QTest::newRow("root onto a title") << QByteArray("R") << QByteArray("S30") << QByteArray("R") << false;
        QTest::newRow("root onto a directory") << QByteArray("R") << QByteArray("D1") << QByteArray("R") << false;
        QTest::newRow("title onto the root") << QByteArray("S30") << QByteArray("R") << QByteArray("S30") << true;
        QTest::newRow("directory onto a title") << QByteArray("D1") << QByteArray("S30") << QByteArray("D1") << true;
        QTest::newRow("empty area onto a title") << QByteArray() << QByteArray("S30") << QByteArray("R") << false;
    }
    void pressMoveKeepsTheSelection()
    {
        QFETCH(QByteArray, pressed);
        QFETCH(QByteArray, released);
        QFETCH(QByteArray, selected);
        QFETCH(bool, drags);
        MainWindowHarness h(m_fx->folder());
        h.click("btnTree");
        h.makeDirectory(QStringLiteral("games"));
        h.add({RowDOOM});
        QCOMPARE(h.treeText(), kBaseTree);
        h.selectNode(h.cd().tree.root());
        h.dialogs.clear();

        // setDragRunner() belongs to CDView, so the plain tree view of the harness has to be cast
        // first.
        auto* view = qobject_cast<CDView*>(h.tree());
        QVERIFY(view);
        int started = 0;
        // Takes the place of the real drag, whose own event loop would hold up the test until a
        // drop. The runner owns the mime data it is handed and therefore deletes it.
        view->setDragRunner([&started](QMimeData* mime, Qt::DropActions, Qt::DropAction) {
            delete mime;
            ++started; // a drag that ends without a drop
        });
        QWidget* viewport = view->viewport();
        // Turns a node ID into a point of the viewport. An empty ID gives a point 4 pixels above
        // the lower edge, which is empty as long as the tree is short.
        const auto at = [&h, viewport](const QByteArray& id) {
            return id.isEmpty() ? QPoint(10, viewport->height() - 4)
                                : lorvo::test::nodeCentre(h, h.cd().tree.FindNodeByID(id));
        };
        const QPoint from = at(pressed);
        const QPoint to = at(released);
        // Makes sure that the point for the empty area really hits no node; otherwise that data
        // row would test something else.
        QVERIFY(!pressed.isEmpty() || !view->indexAt(from).isValid());
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // Moves in quarters of the way, the fourth ending exactly on the target. With 40 pixels to
        // go the steps lie at 10, 20, 30 and 40, so the mouse gets well away from the press, as a
        // drag needs before it starts.
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = from + (to - from) * step / 4;
            // Built by hand to control both button fields: a move has no button of its own, but
            // the left one must be reported as held, or the view would not take it for a drag.
            QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);

        QCOMPARE(h.selectedNodeId(), selected);
        // One press starts at most one drag, although further moves follow after the first drag
        // has ended.
        QCOMPARE(started, drags ? 1 : 0);
        QCOMPARE(h.treeText(), kBaseTree);
        // The next command lands where the selection is.
        h.selectSoftware({RowAdobe});
        h.click("btnAdd");
        // Where the title lands is checked for the root alone. With S30 or D1 selected the add is
        // refused or goes into the directory, which treeModeAddsIntoDirectory covers.
        if (selected == "R") {
            QCOMPARE(h.dialogs.kinds(), QStringList());
            QCOMPARE(h.treeText(), QStringLiteral("Untitled1:R{Games:D1,DOOM:S30,ADOBE DOCS:S10}"));
        }
    }

    void treeModeAddsIntoDirectory()
    {
        MainWindowHarness h(m_fx->folder());
        h.click("btnTree");
        h.makeDirectory(QStringLiteral("games"));
        // The pointer is used again after the adds below, so a node must keep its address while
        // the tree grows.
        CDNode* games = h.childNamed(h.cd().tree.root(), "Games");
        QVERIFY(games);
        h.selectNode(games);
        // Two titles at once: the first goes into the directory and is selected,
        // so the second would go inside a title and is refused.
        h.add({RowDoom, RowAlpha});
        QCOMPARE(h.treeText(), QStringLiteral("Untitled1:R{Games:D1{Doom:S20}}"));
        QCOMPARE(h.selectedNodeId(), QByteArray("S20"));
        QCOMPARE(h.rowIds(), QStringList{"S20"});
        // The input comes from makeDirectory() above, the beep and the error from the refused
        // alpha.
        QCOMPARE(h.dialogs.kinds(), (QStringList{"input", "beep", "error"}));
        QCOMPARE(h.dialogs.texts(QStringLiteral("error")), QStringList{"Cannot add software in another software !!!"});
        // Doom takes the whole 700. The refused alpha is not counted, or the result would be
        // -12.3456.
        QCOMPARE(h.freeText(), QStringLiteral("0"));

        // A directory inside the directory, then a title into it.
        h.selectNode(games);
        h.makeDirectory(QStringLiteral("shooters"));
        // The new directory has to be selected explicitly, because creating it leaves the
        // selection on Games.
        h.selectNode(h.childNamed(games, "Shooters"));
        h.add({RowDOOM});
        QCOMPARE(h.treeText(), QStringLiteral("Untitled1:R{Games:D1{Doom:S20,Shooters:D2{DOOM:S30}}}"));
        QCOMPARE(h.selectedNodeId(), QByteArray("S30"));
        QCOMPARE(h.freeText(), QStringLiteral("-9.5"));
    }

    void dropOnTreeGoesUnderSelectedNode()
    {
        MainWindowHarness h(m_fx->folder());
        h.click("btnTree");
        // Both directories end up under the root, since making the first one does not move the
        // selection into it. Their names are capitalised, hence the lookups of "A" and "B".
        h.makeDirectory(QStringLiteral("a"));
        h.makeDirectory(QStringLiteral("b"));
        CDNode* a = h.childNamed(h.cd().tree.root(), "A");
        CDNode* b = h.childNamed(h.cd().tree.root(), "B");
        QVERIFY(a && b);
        // A is selected while the mouse drops over B, so the result tells which of the two
        // decides.
        h.selectNode(a);
        h.selectSoftware({RowAdobe});
        const QPoint overB = lorvo::test::nodeCentre(h, b);
        // Confirms that the drop point really lies on B; a point beside it would make the test
        // pass for the wrong reason.
        QCOMPARE(h.cds().cdSet().treeModel(0)->nodeForIndex(h.tree()->indexAt(overB)), b);
        QVERIFY(h.sendDrop(h.tree(), overB, h.softwareDrag().get()));
        QTRY_COMPARE(h.treeText(), QStringLiteral("Untitled1:R{A:D1{ADOBE DOCS:S10},B:D2}"));
        QCOMPARE(h.rowIds(), QStringList{"S10"});
        QCOMPARE(h.selectedNodeId(), QByteArray("S10"));
        QCOMPARE(h.freeText(), QStringLiteral("690"));
    }

    void dropFromAnotherListAddsNothing()
    {
        MainWindowHarness h(m_fx->folder());
        // The titles themselves are ones the CD would accept, so the source packed with them is
        // the only ground for adding nothing.
        h.selectSoftware({RowAdobe});
        // Rows said to come from another designed CD.
        std::unique_ptr<QMimeData> fromStranger(packTitleRows(h.w().selectedSoftwareTitles(), 1));
        QVERIFY(h.sendDrop(h.list(), QPoint(5, 5), fromStranger.get()));
        // Gives work that the drop may have queued the chance to run. Checking at once could find
        // the CD empty merely because nothing had happened yet.
        QCoreApplication::processEvents();
        QVERIFY(h.cd().rows.empty());
    }

    void exitReleasesTrees_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void exitReleasesTrees()
    {
        QFETCH(bool, yes);
        MainWindowHarness h(m_fx->folder());
        h.add({RowDOOM, RowAdobe});
        h.click("btnTree");
        h.clickTab(1);
        h.makeDirectory(QStringLiteral("games"));
        h.selectNode(h.childNamed(h.cd().tree.root(), "Games"));
        h.add({RowAlpha});
        int nodes = 0;
        // CD 0 has its root and two titles, CD 1 its root, a directory and a title, CD 2 just its
        // root: 3 + 3 + 1 = 7 nodes.
        for (int i = 0; i < 3; ++i)
            nodes += int(h.cd(i).tree.preorder().size());
        QCOMPARE(nodes, 3 + 3 + 1);
        // The live count is compared as a difference, so nodes that exist outside the three trees
        // do not upset the check.
        const int before = TCDStructure::liveCount();
        const QString tree1 = h.treeText(1);
        h.dialogs.clear();

        h.dialogs.queueConfirm(yes);
        h.click("btnClose");
        QCOMPARE(h.dialogs.texts(QStringLiteral("confirm")), QStringList{"Are you sure to exit?"});
        if (yes) {
            QVERIFY(!h.w().isVisible());
            // Exactly the seven nodes must be gone: a smaller drop would mean that a tree was
            // kept.
            QCOMPARE(TCDStructure::liveCount(), before - nodes);
            for (int i = 0; i < 3; ++i) {
                // After the release even the root is gone, so the model has no top-level row,
                // unlike an empty CD, which has one. The directory counter of CD 1 falls from 1 to
                // 0.
                QVERIFY(!h.cd(i).tree.root());
                QCOMPARE(h.cds().cdSet().treeModel(i)->rowCount(), 0);
                QCOMPARE(h.cd(i).tree.directoryCounter(), 0);
            }
            // Nothing is saved: no file dialog was shown.
            QCOMPARE(h.dialogs.kinds(), QStringList{"confirm"});
        } else {
            // Declining must come before the release: the window stays open, and its trees are
            // needed in full.
            QVERIFY(h.w().isVisible());
            QCOMPARE(TCDStructure::liveCount(), before);
            QCOMPARE(h.treeText(1), tree1);
        }
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindowCDs)
#include "tst_mainwindowcds.moc"
