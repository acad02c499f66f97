// The Melodies window and the main window's View command: which album the
// command opens, the window's list, its orders, and adding and dragging its
// melodies to the designed CDs.
#include "core/albums/albums.h"
#include "core/catalogue/scancounter.h"
#include "gui/windows/melodywindow.h"
#include "models/melodylistmodel.h"
#include "models/titlerowsmime.h"
#include "tests/gui/main/mainwindowharness.h"

#include <QAbstractItemModelTester>
#include <QEnterEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

using namespace lorvo;
using namespace lorvo::test;

namespace {

// Categories: Games (0), Albums (1, Type 2). Albums in file order: GOLDEN HITS
// (CD name of 11 characters), QUIET SONGS, EMPTY ALBUM (no melodies).
void fillMelodyCatalogue(CatalogueFixture& fx)
{
    // The first number is the category ID, which the titles below refer to with their last
    // argument: DOOM belongs to 1, the three albums to 8.
    fx.addCategory(1, "Games").addCategory(8, "Albums", 2);
    fx.addSoftware(30, "DOOM", 95000, "CD01", 1)
        .addSoftware(100, "GOLDEN HITS", 295000, "AU-00001XYZ", 8)
        .addSoftware(200, "QUIET SONGS", 35000, "AU-2", 8)
        .addSoftware(300, "EMPTY ALBUM", 0, "AU-3", 8);
    // The melodies of two albums interleaved, as the file may hold them.
    fx.addMelody(5, 100, "Zeta", 95000)
        .addMelody(1, 200, "Night", 30000)
        .addMelody(7, 100, "alpha", 100000)
        .addMelody(6, 100, "Beta", 100000)
        .addMelody(2, 200, "Day", 5000);
    QList<QByteArray> info = CatalogueFixture::defaultInfoLines();
    // The seventh line is the capacity that the free space is counted from; adding() expects 700
    // less the sizes added.
    info[6] = "700";
    fx.setInfoLines(info);
    fx.appendRawBytes(QStringLiteral("NoPic.jpg"), encodeJpeg(solidImage(8, 8, Qt::gray)));
}

// Row numbers in the category list, in the order in which fillMelodyCatalogue adds the categories;
// they are not the category IDs 1 and 8.
enum CategoryRow { Games = 0, Albums = 1 };
// Row numbers in the software list while Albums is the selected category. With Games selected, row
// 0 is DOOM.
enum AlbumRow { GoldenHits = 0, QuietSongs = 1, EmptyAlbum = 2 };

// The point is in viewport coordinates, so mouse events using it must go to view->viewport() and
// not to the view itself.
QPoint rowCentre(QAbstractItemView* view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

// A written catalogue with a main window open on it, and the steps the tests share. Each test
// function makes its own, so selections, CDs and windows do not carry over from one row to the
// next.
struct MelodyHarness {
    MelodyHarness()
    {
        fillMelodyCatalogue(fx);
        // QVERIFY would merely leave the constructor and let the test go on without a catalogue,
        // so the run is ended instead.
        if (!fx.write())
            qFatal("fixture not written");
        // Made only after write(), since the window is given the folder and must find the files
        // there.
        h = std::make_unique<MainWindowHarness>(fx.folder());
    }

    TfrmMain& w() const { return h->w(); }

    void selectCategory(int row) const
    {
        QTreeView* lvCateg = w().categoryList();
        lvCateg->setCurrentIndex(lvCateg->model()->index(row, 0));
    }

    // DOOM and QUIET SONGS on the current CD (list mode), nothing selected in the software list.
    void putTitlesOnCD() const
    {
        // Row numbers given to add() and selectSoftware() count within the selected category, so
        // the category has to be chosen before each of them.
        selectCategory(Games);
        h->add({0});
        selectCategory(Albums);
        h->add({QuietSongs});
        h->selectSoftware({});
    }

    // The Melodies windows that are open, oldest first.
    QList<TfrmMelody*> windows() const
    {
        // Closed or discarded windows that still wait for their deletion are children too; the
        // visibility test keeps them out. Qt keeps children in the order of creation, which gives
        // oldest first.
        QList<TfrmMelody*> open;
        for (TfrmMelody* m : w().findChildren<TfrmMelody*>(Qt::FindDirectChildrenOnly)) {
            if (m->isVisible())
                open.append(m);
        }
        return open;
    }

    // Null for no window as well as for several, so QVERIFY on the result checks for exactly one.
    TfrmMelody* onlyWindow() const
    {
        const QList<TfrmMelody*> open = windows();
        return open.size() == 1 ? open.first() : nullptr;
    }

    QMenu* popView() const { return w().findChild<QMenu*>(QStringLiteral("popView")); }

    // Opens a window on an album of the software list by the View button.
    TfrmMelody* openFromList(int albumRow) const
    {
        selectCategory(Albums);
        h->selectSoftware({albumRow});
        h->click("btnView");
        // windows() lists the oldest first, so the one just opened is the last.
        return windows().isEmpty() ? nullptr : windows().last();
    }

    // Declared before h and therefore destroyed after it: the main window is gone before the
    // fixture it reads from.
    CatalogueFixture fx;
    std::unique_ptr<MainWindowHarness> h;
};

// Reads the model and not the view, so the hidden Cod column can be read too. The model sorts its
// own rows, so the result is in display order.
QStringList column(const TfrmMelody* m, int col)
{
    QStringList out;
    const MelodyListModel* model = m->melodyModel();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, col).data().toString();
    return out;
}

QString caption(const TfrmMelody* m)
{
    return m->findChild<QGroupBox*>(QStringLiteral("gbMelodies"))->title();
}

// Each select() adds to the selection, hence the clearing first. The order of the rows given does
// not matter; the window hands them on in display order.
void selectMelodies(TfrmMelody* m, std::initializer_list<int> rows)
{
    QItemSelectionModel* sel = m->melodyList()->selectionModel();
    sel->clearSelection();
    for (int r : rows)
        sel->select(m->melodyModel()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QPushButton* button(const TfrmMelody* m, const char* name)
{
    return m->findChild<QPushButton*>(QLatin1String(name));
}

// deleteLater() takes effect only when control returns to the event loop, and processEvents() need
// not carry it out. Sending the DeferredDelete events by hand makes the windows really go before a
// test counts them.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Presses the left button on a row and moves 5 pixels with it held.
void dragRow(TitleListView* lv, int row)
{
    const QPoint at = rowCentre(lv, row);
    QTest::mousePress(lv->viewport(), Qt::LeftButton, {}, at);
    // The move covers exactly the threshold, so that distance itself must already start a drag.
    const QPoint to = at + QPoint(0, TitleListView::kDragThreshold);
    // A move is not caused by a button, so the first button argument is NoButton; the held left
    // button goes into the second, which tells a drag from mere hovering.
    QMouseEvent move(QEvent::MouseMove, to, lv->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(lv->viewport(), &move);
    QTest::mouseRelease(lv->viewport(), Qt::LeftButton, {}, to);
}

} // namespace

// Drives the main window through its harness and looks at the Melodies windows that result.
// Dialogs are recorded by the harness instead of being shown, so a test can check which boxes came
// up, and that none did.
class TestMelodyWindow : public QObject {
    Q_OBJECT

private slots:
    // The View button with an album, an ordinary title or nothing selected in
    // the software list and on the current designed CD.
    void viewDecision_data()
    {
        QTest::addColumn<QString>("list");   // "album", "ordinary" or "" (nothing selected)
        // The letter gives the kind: S30 is DOOM, software ID 30, S200 is QUIET SONGS and M1 the
        // melody Night. In tree mode R is the root and D1 the directory made by the test.
        QTest::addColumn<QByteArray>("cd");  // ID selected on the CD, "" for nothing
        QTest::addColumn<bool>("tree");      // tree mode
        QTest::addColumn<QString>("opened"); // caption of the window opened, "menu", or "" for nothing
        // The album in the list and the one on the CD differ throughout these rows, so the caption
        // tells which side the command used.
        QTest::newRow("album in the list, ordinary title on the CD")
            << "album" << QByteArray("S30") << false << "GOLDEN HITS";
        QTest::newRow("album in both: the menu") << "album" << QByteArray("S200") << false << "menu";
        QTest::newRow("album in both, tree mode: the menu") << "album" << QByteArray("S200") << true << "menu";
        QTest::newRow("album on the CD only") << "" << QByteArray("S200") << false << "QUIET SONGS";
        QTest::newRow("album on the CD only, tree mode") << "" << QByteArray("S200") << true << "QUIET SONGS";
        // An ordinary title in the list does not count as a candidate, so the album on the CD
        // opens without the menu.
        QTest::newRow("ordinary title in the list, album on the CD")
            << "ordinary" << QByteArray("S200") << false << "QUIET SONGS";
        QTest::newRow("ordinary titles in both") << "ordinary" << QByteArray("S30") << false << "";
        // A melody carries its album's CD name, but it is not an album itself and opens nothing.
        QTest::newRow("melody on the CD") << "" << QByteArray("M1") << false << "";
        QTest::newRow("root in tree mode") << "" << QByteArray("R") << true << "";
        QTest::newRow("directory in tree mode") << "" << QByteArray("D1") << true << "";
        QTest::newRow("nothing anywhere") << "" << QByteArray() << false << "";
    }
    void viewDecision()
    {
        QFETCH(QString, list);
        QFETCH(QByteArray, cd);
        QFETCH(bool, tree);
        QFETCH(QString, opened);
        MelodyHarness m;
        MainWindowHarness& h = *m.h;
        m.putTitlesOnCD();
        // Night goes straight onto the CD as a third row, after the two titles, so that the tests
        // have a melody to select. Its size of 30000 is written as 3.0.
        h.cds().addTitles({CDRow{"Night", "3.0", "AU-2", "M1"}});
        if (tree) {
            h.click("btnTree");
            // The root is selected first so that the new directory is created directly under it,
            // where childNamed() looks for it.
            h.selectNode(h.cd().tree.root());
            h.makeDirectory(QStringLiteral("Music"));
            h.selectNode(cd == "D1" ? h.childNamed(h.cd().tree.root(), "Music") : h.cd().tree.FindNodeByID(cd));
            // Makes sure the tree really has the wanted node selected; otherwise a row that
            // expects nothing could pass for the wrong reason.
            QCOMPARE(h.selectedNodeId(), cd);
        } else if (cd.isEmpty()) {
            h.list()->selectionModel()->clearSelection();
        } else {
            h.selectRowsById({cd.constData()});
        }
        // With an empty value neither branch runs, and the software list stays without a
        // selection, as putTitlesOnCD left it.
        if (list == QLatin1String("album")) {
            m.selectCategory(Albums);
            h.selectSoftware({GoldenHits});
        } else if (list == QLatin1String("ordinary")) {
            m.selectCategory(Games);
            h.selectSoftware({0});
        }

        // Drops what the preparation may have recorded, so the count at the end covers the View
        // command alone.
        h.dialogs.clear();
        h.click("btnView");
        QCOMPARE(m.popView()->isVisible(), opened == QLatin1String("menu"));
        // The menu is still open after the click and is closed here, so that no popup is left over
        // for the rest of the test.
        m.popView()->hide();
        if (opened.isEmpty() || opened == QLatin1String("menu")) {
            QVERIFY(m.windows().isEmpty());
        } else {
            QVERIFY(m.onlyWindow());
            QCOMPARE(caption(m.onlyWindow()), opened);
        }
        // Cases that open nothing do so silently, without an error box or a beep.
        QCOMPARE(h.dialogs.calls().size(), 0);
    }

    // Space on the software list and on the CD views runs the View command; the
    // menu items open without its checks, but with their own.
    void viewTriggers_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("listAlbum"); // else DOOM selected in the software list
        QTest::addColumn<QByteArray>("cd");
        QTest::addColumn<QString>("opened");
        QTest::newRow("Space on the software list") << "space list" << true << QByteArray("S30") << "GOLDEN HITS";
        QTest::newRow("Space on the CD list") << "space cd list" << false << QByteArray("S200") << "QUIET SONGS";
        QTest::newRow("Space on the CD tree") << "space cd tree" << false << QByteArray("S200") << "QUIET SONGS";
        // With an album on both sides the View button would show its menu; the menu items
        // themselves go straight to their own side.
        QTest::newRow("Software List with albums in both")
            << "pmiSoftwareList" << true << QByteArray("S200") << "GOLDEN HITS";
        QTest::newRow("Designed CD with albums in both")
            << "pmiDesignedCD" << true << QByteArray("S200") << "QUIET SONGS";
        // The selected title DOOM belongs to an ordinary category, so the item opens nothing and
        // does not turn to the album on the CD.
        QTest::newRow("Software List on an ordinary category")
            << "pmiSoftwareList" << false << QByteArray("S200") << "";
        QTest::newRow("Designed CD on a melody row") << "pmiDesignedCD" << true << QByteArray("M1") << "";
    }
    void viewTriggers()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, listAlbum);
        QFETCH(QByteArray, cd);
        QFETCH(QString, opened);
        MelodyHarness m;
        MainWindowHarness& h = *m.h;
        m.putTitlesOnCD();
        h.cds().addTitles({CDRow{"Night", "3.0", "AU-2", "M1"}});
        h.selectRowsById({cd.constData()});
        if (trigger == QLatin1String("space cd tree")) {
            // The row was selected in list mode; the next check confirms that switching to the
            // tree carries the selection over.
            h.click("btnTree");
            QCOMPARE(h.selectedNodeId(), cd);
        }
        m.selectCategory(listAlbum ? Albums : Games);
        // GoldenHits is row 0 too, so the row number is the same in both cases and only the
        // category chosen above makes the difference.
        h.selectSoftware({listAlbum ? GoldenHits : 0});

        if (trigger == QLatin1String("space list"))
            QTest::keyClick(h.w().softwareList(), Qt::Key_Space);
        else if (trigger == QLatin1String("space cd list"))
            QTest::keyClick(h.list(), Qt::Key_Space);
        else if (trigger == QLatin1String("space cd tree"))
            QTest::keyClick(h.tree(), Qt::Key_Space);
        else
            h.w().findChild<QAction*>(trigger)->trigger();

        // Holds for all the rows: with Space at most one side has an album selected, and the menu
        // items do not ask again.
        QVERIFY(!m.popView()->isVisible());
        if (opened.isEmpty()) {
            QVERIFY(m.windows().isEmpty());
        } else {
            QVERIFY(m.onlyWindow());
            QCOMPARE(caption(m.onlyWindow()), opened);
        }
    }

    void viewMenuBelongsToTheViewButton()
    {
        MelodyHarness m;
        QMenu* menu = m.popView();
        QCOMPARE(m.w().action(QStringLiteral("btnView"))->menu(), menu);
        // actions() would count separators as well, so two means the two items and nothing between
        // them.
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions()[0]->objectName(), QStringLiteral("pmiSoftwareList"));
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Software List"));
        QCOMPARE(menu->actions()[1]->objectName(), QStringLiteral("pmiDesignedCD"));
        QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Designed CD"));
    }

    // A software title of an ordinary category: a CD list row opens an empty
    // window, the same title in tree mode opens none.
    void ordinaryTitleFromTheCD()
    {
        MelodyHarness m;
        MainWindowHarness& h = *m.h;
        m.putTitlesOnCD();
        h.selectRowsById({"S30"});
        h.w().findChild<QAction*>(QStringLiteral("pmiDesignedCD"))->trigger();
        TfrmMelody* window = m.onlyWindow();
        QVERIFY(window);
        QCOMPARE(window->melodyModel()->rowCount(), 0);
        QCOMPARE(caption(window), QStringLiteral("DOOM"));
        // Taken from the row on the CD. The name has four characters, so the cut to eight leaves
        // it whole.
        QCOMPARE(window->albumCDName(), QByteArray("CD01"));

        h.click("btnTree");
        QCOMPARE(h.selectedNodeId(), QByteArray("S30"));
        h.w().findChild<QAction*>(QStringLiteral("pmiDesignedCD"))->trigger();
        // The window made for the tree is thrown away by a deferred delete, which has to be
        // carried out before the count below.
        flushDeletes();
        // The one window left is the one opened in list mode, which stays open while the second
        // command fails to add another.
        QCOMPARE(m.windows().size(), 1);
        // Unlike windows(), this count includes hidden windows, so a discarded one that was kept
        // would be noticed.
        QCOMPARE(h.w().findChildren<TfrmMelody*>().size(), 1); // the discarded one is gone
        QCOMPARE(h.dialogs.calls().size(), 0);
    }

    void emptyAlbumFromTheSoftwareList()
    {
        MelodyHarness m;
        // From the software list an album without melodies still gets a window. From the CD tree
        // it does not, as openFromTheTree shows.
        TfrmMelody* window = m.openFromList(EmptyAlbum);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->melodyModel()->rowCount(), 0);
        QCOMPARE(caption(window), QStringLiteral("EMPTY ALBUM"));
    }

    // The window as it opens: owned by the main window, non-modal, its list in
    // file order with size texts, icons and the hidden code.
    void windowAsOpened()
    {
        MelodyHarness m;
        TfrmMelody* window = m.openFromList(GoldenHits);
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("frmMelody"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Melodies"));
        // It has a parent and yet is a window of its own: the parent owns it but does not contain
        // it.
        QVERIFY(window->isWindow());
        QCOMPARE(window->parentWidget(), &m.w());
        QCOMPARE(window->windowModality(), Qt::NonModal);
        QVERIFY(window->width() >= 524 && window->height() >= 450);
        QVERIFY(window->minimumWidth() >= 524 && window->minimumHeight() >= 450);
        QCOMPARE(caption(window), QStringLiteral("GOLDEN HITS"));
        QCOMPARE(window->albumCDName(), QByteArray("AU-00001")); // 11 characters cut to 8

        TitleListView* lv = window->melodyList();
        QCOMPARE(lv->objectName(), QStringLiteral("lvMelody"));
        QCOMPARE(lv->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(lv->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(lv->editTriggers(), QAbstractItemView::NoEditTriggers);
        const QAbstractItemModel* model = lv->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Title"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Cod"));
        QVERIFY(lv->isColumnHidden(2));
        QCOMPARE(lv->columnWidth(1), 58);
        // The file holds the melodies of both albums mixed. Those of album 200 are skipped, and 5,
        // 7, 6 keep their places.
        QCOMPARE(column(window, 0), (QStringList{"Zeta", "alpha", "Beta"}));
        // The stored size divided by 10000 with one decimal: 95000 gives 9.5 and 100000 gives
        // 10.0.
        QCOMPARE(column(window, 1), (QStringList{"9.5", "10.0", "10.0"}));
        QCOMPARE(column(window, 2), (QStringList{"5", "7", "6"}));
        // The icon travels as a QIcon in the decoration role; only the first row is looked at.
        QVERIFY(!model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        // A row has no tooltip of its own: hovering it never shows another title.
        for (int c = 0; c < model->columnCount(); ++c)
            QVERIFY(!model->index(0, c).data(Qt::ToolTipRole).isValid());

        QCOMPARE(button(window, "btnAdd")->text(), QStringLiteral("Add"));
        QCOMPARE(button(window, "btnAdd")->toolTip(), QStringLiteral("Add"));
        QCOMPARE(button(window, "btnClose")->text(), QStringLiteral("&Close"));
        QCOMPARE(button(window, "btnClose")->toolTip(), QStringLiteral("Close"));

        // The main window goes on working: a second open makes a second window.
        TfrmMelody* second = m.openFromList(QuietSongs);
        QCOMPARE(m.windows().size(), 2);
        QVERIFY(window->isVisible());
        // The second window has the melodies of its own album, again in file order, so the two
        // models do not share their rows.
        QCOMPARE(column(second, 0), (QStringList{"Night", "Day"}));
    }

    // The status bar shows the hint of the button under the mouse.
    void hints()
    {
        MelodyHarness m;
        TfrmMelody* window = m.openFromList(GoldenHits);
        QVERIFY(window);
        auto* panel = window->findChild<QLabel*>(QStringLiteral("StatusBarPanel0"));
        QVERIFY(panel);
        for (const char* name : {"btnAdd", "btnClose"}) {
            QPushButton* b = button(window, name);
            // The mouse comes over the button (sent directly: the offscreen
            // platform may route the move to the main window beneath).
            const QPointF at = b->rect().center();
            QEnterEvent enter(at, at, b->mapToGlobal(at));
            QCoreApplication::sendEvent(b, &enter);
            // Compared with the button's own tooltip, so the hint and the tooltip cannot drift
            // apart; the fixed text after the loop anchors the last one.
            QCOMPARE(panel->text(), b->toolTip());
        }
        QCOMPARE(panel->text(), QStringLiteral("Close"));
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Close button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window frame") << "frame";
    }
    void closing()
    {
        QFETCH(QString, how);
        MelodyHarness m;
        QPointer<TfrmMelody> window = m.openFromList(GoldenHits);
        QVERIFY(window);
        if (how == QLatin1String("button")) {
            QTest::mouseClick(button(window, "btnClose"), Qt::LeftButton);
        } else if (how == QLatin1String("escape")) {
            // With the focus in the list, the list receives Escape first and must let it through
            // to the window.
            window->melodyList()->setFocus();
            QTest::keyClick(window->melodyList(), Qt::Key_Escape);
        } else {
            window->close();
        }
        // Closing only schedules the deletion; once that is carried out the QPointer turns null.
        flushDeletes();
        QVERIFY(!window);
        QVERIFY(m.w().isVisible());
    }

    // Melody.scl order until a header is clicked; then ascending by that column.
    void headerClicks_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("no click: file order") << QList<int>{} << QStringList{"Zeta", "alpha", "Beta"};
        // Zeta is the smallest with 95000. alpha and Beta are equal with 100000 and keep the order
        // they had, here that of the file.
        QTest::newRow("Size") << QList<int>{1} << QStringList{"Zeta", "alpha", "Beta"};
        // A second click on the same header does not turn the order round.
        QTest::newRow("Size twice") << QList<int>{1, 1} << QStringList{"Zeta", "alpha", "Beta"};
        // Titles are compared with case, and capitals come before small letters, so alpha follows
        // Zeta.
        QTest::newRow("Title: case apart") << QList<int>{0} << QStringList{"Beta", "Zeta", "alpha"};
        // The sort is stable. Title order is Beta, Zeta, alpha; by size Zeta comes first, and the
        // equal Beta and alpha stay as the title sort left them, the reverse of the row "Size".
        QTest::newRow("Title, then Size") << QList<int>{0, 1} << QStringList{"Zeta", "Beta", "alpha"};
        QTest::newRow("Title, Size, then Cod keeps Size")
            << QList<int>{0, 1, 2} << QStringList{"Zeta", "Beta", "alpha"};
    }
    void headerClicks()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, titles);
        MelodyHarness m;
        TfrmMelody* window = m.openFromList(GoldenHits);
        QVERIFY(window);
        // Watches the model during the sorting and reports a broken signal or index as a test
        // failure.
        QAbstractItemModelTester tester(window->melodyModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        selectMelodies(window, {1}); // alpha
        QHeaderView* header = window->melodyList()->header();
        for (int section : clicks) {
            if (header->isSectionHidden(section)) {
                window->lvMelodyColumnClick(section); // the hidden Cod column cannot be clicked with the mouse
                continue;
            }
            // The middle of the header section in the coordinates of the header's viewport, clear
            // of the edges, where a press would start resizing the column.
            const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(column(window, 0), titles);
        QCOMPARE(window->selectedTitles().size(), size_t(1));
        QCOMPARE(window->selectedTitles().front().title, QByteArray("alpha")); // the selection follows its row
    }

    // Add, a double click: the selected melodies go to the current CD with the
    // album's CD name, in display order; tree mode puts them under the selected
    // directory.
    void adding_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("tree");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("Add button") << "button" << false << QStringList{"M6", "M5"}; // the CD list keeps title order
        // Only the row under the mouse is added.
        QTest::newRow("double click") << "double click" << false << QStringList{"M6"};
        // Zeta stands above Beta in the window and goes first; Beta is then refused, so M5 alone
        // arrives.
        QTest::newRow("Add button, tree mode") << "button" << true << QStringList{"M5"};
    }
    void adding()
    {
        QFETCH(QString, how);
        QFETCH(bool, tree);
        QFETCH(QStringList, ids);
        MelodyHarness m;
        MainWindowHarness& h = *m.h;
        if (tree)
            h.click("btnTree");
        TfrmMelody* window = m.openFromList(GoldenHits);
        QVERIFY(window);
        if (how == QLatin1String("button")) {
            // Chosen in reverse on purpose of the check: in tree mode it must still be Zeta, the
            // upper row, that is added first.
            selectMelodies(window, {2, 0}); // Beta and Zeta
            QTest::mouseClick(button(window, "btnAdd"), Qt::LeftButton);
        } else {
            // QTest sends the ordinary press and release before the double click, so the row is
            // selected by the time the melody is added. Row 2 is Beta.
            QTest::mouseDClick(window->melodyList()->viewport(), Qt::LeftButton, {},
                               rowCentre(window->melodyList(), 2));
        }
        QCOMPARE(h.rowIds(), ids);
        // sizeText and cdName are stored with the row on the CD, so they are checked there and not
        // in the view.
        for (const CDRow& row : h.cd().rows) {
            QCOMPARE(row.sizeText, QByteArray(row.id == "M5" ? "9.5" : "10.0"));
            QCOMPARE(row.cdName, QByteArray("AU-00001"));
            QCOMPARE(row.image(), kImageMelody);
        }
        if (tree) {
            // The first melody took the root's place in the selection, so the second is refused.
            QCOMPARE(h.treeText(), QStringLiteral("Untitled1:R{Zeta:M5}"));
            QCOMPARE(h.dialogs.texts(QStringLiteral("error")),
                     QStringList{QStringLiteral("Cannot add software in another software !!!")});
        } else {
            QCOMPARE(h.dialogs.calls().size(), 0);
        }
        // Both melodies take 9.5 + 10.0 = 19.5 and leave 680.5. In tree mode only Zeta counts and
        // leaves 690.5; the double click adds Beta alone and leaves 690.
        const double used = tree ? 9.5 : (how == QLatin1String("button") ? 19.5 : 10.0);
        QCOMPARE(h.freeText(), QString::number(700 - used));
    }

    void duplicateMelody()
    {
        MelodyHarness m;
        MainWindowHarness& h = *m.h;
        TfrmMelody* window = m.openFromList(GoldenHits);
        QVERIFY(window);
        selectMelodies(window, {0});
        window->btnAddClick();
        // Taken after the first Zeta is on the CD, so that a later change can come only from the
        // second Add.
        const QString freeBefore = h.freeText();
        selectMelodies(window, {0, 1}); // Zeta again, and alpha
        window->btnAddClick();
        // One refusal, a beep followed by the error box, and it does not end the command: alpha,
        // the next row, is still added.
        QCOMPARE(h.dialogs.kinds(), (QStringList{"beep", "error"}));
        QCOMPARE(h.dialogs.texts(QStringLiteral("error")), QStringList{"\"Zeta\" already  exists !!!"});
        // The refused Zeta appears once. M7 comes after M5 because capitals sort before small
        // letters.
        QCOMPARE(h.rowIds(), (QStringList{"M5", "M7"}));
        QVERIFY(h.freeText() != freeBefore);
    }

    // Each window's drag carries its own selection with its own album CD
    // name, and a drop on the designed CD adds exactly those rows.
    void twoWindowsDragTheirOwnRows()
    {
        MelodyHarness m;
        MainWindowHarness& h = *m.h;
        TfrmMelody* golden = m.openFromList(GoldenHits);
        TfrmMelody* quiet = m.openFromList(QuietSongs);
        QVERIFY(golden && quiet && golden != quiet);
        std::vector<std::unique_ptr<QMimeData>> drags;
        // The runner replaces the real drag, which would block in a loop of its own until the
        // mouse is released. It receives the QMimeData and keeps it in drags, which owns it from
        // then on.
        for (TfrmMelody* window : {golden, quiet})
            window->melodyList()->setDragRunner(
                [&drags](QMimeData* mime, Qt::DropActions, Qt::DropAction) { drags.emplace_back(mime); });
        // The drag starts on row 2 while 0 and 2 are selected. The press on a selected row must
        // not reduce the selection, since both rows are expected in the payload.
        selectMelodies(golden, {0, 2});
        dragRow(golden->melodyList(), 2);
        // A real click selects Day in the second window; the first window's selection must not
        // find its way into this drag.
        QTest::mouseClick(quiet->melodyList()->viewport(), Qt::LeftButton, {}, rowCentre(quiet->melodyList(), 1));
        dragRow(quiet->melodyList(), 1);
        // Back to the first window, now dragging from the upper selected row: the payload must be
        // the same as in the first drag, whatever the other window did in between.
        selectMelodies(golden, {0, 2});
        dragRow(golden->melodyList(), 0);

        QCOMPARE(drags.size(), size_t(3));
        const struct {
            QStringList ids;
            QByteArray cdName;
        } expected[] = {{{"M5", "M6"}, "AU-00001"}, {{"M2"}, "AU-2"}, {{"M5", "M6"}, "AU-00001"}};
        for (size_t i = 0; i < drags.size(); ++i) {
            const std::optional<TitleRows> payload = unpackTitleRows(drags[i].get());
            QVERIFY(payload);
            // Marks the rows as coming from the catalogue and not from one of the designed CDs.
            QCOMPARE(payload->sourceCD, kFromCatalogue);
            QStringList ids;
            for (const CDRow& row : payload->rows) {
                ids << QString::fromLatin1(row.id);
                QCOMPARE(row.cdName, expected[i].cdName);
            }
            QCOMPARE(ids, expected[i].ids);
        }

        // Dropped on the CD list, in tree mode on the tree: each row keeps its window's CD name.
        QVERIFY(h.sendDrop(h.list(), QPoint(20, 20), drags[0].get()));
        // The drop may be completed from the event loop, so the check waits for it. The list is in
        // title order, Beta before Zeta.
        QTRY_COMPARE(h.rowIds(), (QStringList{"M6", "M5"}));
        h.click("btnTree");
        // Titles dropped on the tree go under the selected node, so the root is chosen for the
        // place expected below.
        h.selectNode(h.cd().tree.root());
        QVERIFY(h.sendDrop(h.tree(), QPoint(20, 20), drags[1].get()));
        // Day is sorted in between Beta and Zeta.
        QTRY_COMPARE(h.rowIds(), (QStringList{"M6", "M2", "M5"}));
        QStringList cdNames;
        for (const CDRow& row : h.cd().rows)
            cdNames << QString::fromLatin1(row.cdName);
        // In the order of the rows above: Beta and Zeta keep the name of the first window's album,
        // Day that of the second.
        QCOMPARE(cdNames, (QStringList{"AU-00001", "AU-2", "AU-00001"}));
        // The tree keeps the order of adding, not the title order of the list, so Day comes last.
        QCOMPARE(h.treeText(), QStringLiteral("Untitled1:R{Zeta:M5,Beta:M6,Day:M2}"));
        QCOMPARE(h.dialogs.calls().size(), 0);
    }

    // An open reads Melody.scl once; from the tree the album's record is looked up besides.
    void passesPerOpen_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("passes");
        QTest::newRow("software list") << "list" << 1;
        QTest::newRow("CD list") << "cd list" << 1;
        QTest::newRow("CD tree") << "tree" << 2;
    }
    void passesPerOpen()
    {
        QFETCH(QString, from);
        QFETCH(int, passes);
        MelodyHarness m;
        MainWindowHarness& h = *m.h;
        m.selectCategory(Albums);
        if (from == QLatin1String("list")) {
            h.selectSoftware({GoldenHits});
        } else {
            // No step selects the row on the CD afterwards: the album just added must already be
            // the selected one when the menu item runs.
            h.add({GoldenHits});
            h.selectSoftware({});
            if (from == QLatin1String("tree"))
                h.click("btnTree");
        }
        // The counter is a running total, so only its growth over the command is of interest;
        // reads made during the preparation fall outside.
        const quint64 before = recordScanCount();
        h.w()
            .findChild<QAction*>(from == QLatin1String("list") ? QStringLiteral("pmiSoftwareList")
                                                               : QStringLiteral("pmiDesignedCD"))
            ->trigger();
        QCOMPARE(int(recordScanCount() - before), passes);
        QVERIFY(m.onlyWindow());
        QCOMPARE(m.onlyWindow()->melodyModel()->rowCount(), 3);
    }

    // Opening from the tree: only an album with melodies shows a window; its CD
    // name comes from the album's record, cut to 8 characters.
    void openFromTheTree()
    {
        MelodyHarness m;
        MainWindowHarness& h = *m.h;
        m.selectCategory(Albums);
        h.add({GoldenHits, EmptyAlbum});
        h.selectSoftware({});
        h.click("btnTree");
        // The empty album is tried first, so that the absence of a window can be checked before
        // the other album opens one.
        h.selectNode(h.cd().tree.FindNodeByID("S300"));
        h.click("btnView");
        QVERIFY(m.windows().isEmpty());
        h.selectNode(h.cd().tree.FindNodeByID("S100"));
        h.click("btnView");
        TfrmMelody* window = m.onlyWindow();
        QVERIFY(window);
        QCOMPARE(caption(window), QStringLiteral("GOLDEN HITS"));
        QCOMPARE(window->albumCDName(), QByteArray("AU-00001"));
        QCOMPARE(column(window, 0), (QStringList{"Zeta", "alpha", "Beta"}));
    }

    // A catalogue file that cannot be read ends the command with the error box
    // and shows no window.
    void fileErrors_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("from"); // "list", "cd list", "tree"
        QTest::newRow("Melody.scl, from the software list") << "Melody.scl"
                                                            << "list";
        QTest::newRow("Melody.scl, from the CD tree") << "Melody.scl"
                                                      << "tree";
        // A row of the CD list needs Main.scl and Category.scl as well, so the absence of either
        // must stop the command.
        QTest::newRow("Main.scl, from the CD list") << "Main.scl"
                                                    << "cd list";
        QTest::newRow("Category.scl, from the CD list") << "Category.scl"
                                                        << "cd list";
        QTest::newRow("Main.scl, from the CD tree") << "Main.scl"
                                                    << "tree";
    }
    void fileErrors()
    {
        QFETCH(QString, missing);
        QFETCH(QString, from);
        MelodyHarness m;
        MainWindowHarness& h = *m.h;
        m.selectCategory(Albums);
        if (from == QLatin1String("list")) {
            h.selectSoftware({GoldenHits});
        } else {
            h.add({GoldenHits});
            h.selectSoftware({});
            if (from == QLatin1String("tree"))
                h.click("btnTree");
        }
        // Removed only after the selections are made, since these need the files themselves; the
        // failure then falls in the command under test.
        QVERIFY(QFile::remove(m.fx.path(missing)));
        // In tree mode the menu item is used, which opens directly without the checks of the View
        // button.
        if (from == QLatin1String("tree"))
            h.w().findChild<QAction*>(QStringLiteral("pmiDesignedCD"))->trigger();
        else
            h.click("btnView");
        // Exactly one error box and nothing else, not even a beep.
        QCOMPARE(h.dialogs.kinds(), QStringList{"error"});
        QVERIFY2(h.dialogs.calls().first().text.contains(missing), qPrintable(h.dialogs.calls().first().text));
        flushDeletes();
        // Counts hidden windows too, so a window that was made before the failure and never shown
        // must have been deleted.
        QVERIFY(h.w().findChildren<TfrmMelody*>().isEmpty());
    }
};

// The class has Q_OBJECT in a .cpp file, so the generated .moc has to be included here, after the
// class definition.
QTEST_MAIN(TestMelodyWindow)
#include "tst_melodywindow.moc"
