// Every window from the keyboard and to a screen reader: Tab reaches each
// control in reading order, the focus is always visible, every control has a
// name, the CD tabs switch by keys and each list sorts by each column
// through its menus.
#include "everywindow.h"
#include "models/findresultsmodel.h"
#include "models/melodylistmodel.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QMenu>

using namespace lorvo;
using namespace lorvo::test;

namespace {

// The names of the controls Tab reaches from the window's focus, in order,
// until the focus comes back; more than `limit` steps is a loop that never
// comes back.
QStringList tabChain(QWidget* window, int limit = 60)
{
    // The chain leaves out the start control itself, so an expected chain begins with the control
    // after it.
    QStringList chain;
    QWidget* start = QApplication::focusWidget();
    // Without this check the walk would go through another window's controls. The text in place of
    // an empty chain matters: an empty chain is a valid result for a window with one stop.
    if (!start || start->window() != window)
        return {QStringLiteral("(focus outside the window)")};
    // Each Tab goes to the widget that has the focus now, so a step starts where the one before it
    // ended. The longest chain expected in this test has 25 names (main window, tree mode), well
    // under the default limit of 60.
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* f = QApplication::focusWidget();
        // Coming back to the start ends the walk without adding its name. With a single stop, as
        // "rem" in the Info window, the first Tab already ends here and the chain is empty.
        if (f == start)
            return chain;
        chain << (f ? f->objectName() : QStringLiteral("(none)"));
    }
    // Reached when Tab circles without meeting the start again, say B, C, B, C. The extra entry
    // makes the comparison fail and shows the reason next to the names walked.
    chain << QStringLiteral("(never back)");
    return chain;
}

// The controls of the window that take the focus from Tab and can have it now.
QList<QWidget*> tabStops(QWidget* window)
{
    QList<QWidget*> stops;
    // findChildren also goes into child windows, so the window is compared to leave their controls
    // out. A widget with a focus proxy hands the focus on and never holds it itself, so it cannot
    // appear in a chain. The result is in object-tree order, not Tab order, and serves to look up
    // members only.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() &&
            !w->focusProxy())
            stops << w;
    }
    return stops;
}

QString describe(const QAccessibleInterface* iface)
{
    // An accessible element need not have a QObject behind it, so name and class may be empty; the
    // role number is then what identifies it.
    const QObject* o = iface->object();
    return QStringLiteral("%1 (%2, role %3)")
        .arg(o ? o->objectName() : QString(), o ? QString::fromLatin1(o->metaObject()->className()) : QString())
        .arg(int(iface->role()));
}

// What the window's accessibility tree shows of its interactive elements
// without a name; the rows and cells of the lists are theirs to name.
QStringList unnamedControls(QWidget* window)
{
    QStringList unnamed;
    // A stack instead of recursion: the last child pushed is visited first, so the names collected
    // are not in reading order. The interfaces belong to Qt's accessibility cache and must not be
    // deleted here.
    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(window)};
    while (!pending.empty()) {
        QAccessibleInterface* iface = pending.back();
        pending.pop_back();
        if (!iface || !iface->isValid())
            continue;
        const QAccessible::State state = iface->state();
        // A name made only of spaces counts as no name, as a screen reader would have nothing to
        // say for it.
        if (state.focusable && !state.invisible && iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << describe(iface);
        // This comes after the name check on purpose: the list itself must have a name, and only
        // its children are skipped.
        const QAccessible::Role role = iface->role();
        if (role == QAccessible::Table || role == QAccessible::Tree || role == QAccessible::List)
            continue;
        for (int i = 0; i < iface->childCount(); ++i)
            pending.push_back(iface->child(i));
    }
    return unnamed;
}

// The window's pixels on and just around the widget.
QImage around(QWidget* w)
{
    QWidget* window = w->window();
    // Three pixels are added on each side, so a 100 x 20 control gives a 106 x 26 picture. The
    // window is grabbed instead of the control because a focus frame may be painted outside the
    // control, by its parent.
    const QRect area(w->mapTo(window, QPoint(-3, -3)), w->size() + QSize(6, 6));
    return window->grab(area).toImage();
}

QStringList rowTitles(const QAbstractItemModel* m)
{
    // Only column 0 of the top-level rows is read, in the model's own order, so a sort shows here
    // when the model itself is reordered.
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

// A right click as the platform delivers it: the press, then the context-menu event.
void rightClick(QWidget* w, QPoint at)
{
    QTest::mouseClick(w, Qt::RightButton, {}, at);
    // `at` is in the widget's coordinates; the global position is derived from it so that both
    // describe the same point. sendEvent returns after the event is handled, so the event can live
    // on the stack.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &menu);
}

// The rows of a table over every window: the main window in both views,
// then each other window (the picture window only where it has controls).
enum class WithPicture { No, Yes };
void windowRows(WithPicture picture)
{
    QTest::addColumn<WindowKind>("kind");
    QTest::addColumn<bool>("treeMode");
    QTest::newRow("main, list mode") << WindowKind::Main << false;
    QTest::newRow("main, tree mode") << WindowKind::Main << true;
    QTest::newRow("Find") << WindowKind::Find << false;
    QTest::newRow("Melodies") << WindowKind::Melodies << false;
    QTest::newRow("Info") << WindowKind::Info << false;
    if (picture == WithPicture::Yes)
        QTest::newRow("picture") << WindowKind::FullScreen << false;
}

QAction* itemNamed(const QMenu* menu, const QString& text)
{
    // The text must match exactly, and submenus are not searched: a submenu appears here only as
    // the action that opens it. The result is null when nothing matches.
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

// Every data row gets a new catalogue from init(), and each test builds its own MainWindowHarness
// on that folder, so focus, view mode and sorting set in one row do not reach the next. The
// helpers above report problems as lists of names, which the tests compare with an empty or
// expected list so that a failure names the controls.
class TestKeyboardAccess : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogueFixture> m_fx;

    // The window of the row's kind with the focus on its control `start`.
    QWidget* openWith(MainWindowHarness& h, WindowKind kind, bool treeMode, const QString& start)
    {
        // The view is switched before the window is opened, so that a window other than the main
        // one is the last to take the focus.
        if (treeMode) {
            h.click("btnTree");
            // The bar lays its buttons out again once the events are handled.
            QWidget* dir = h.named<QWidget>(QStringLiteral("btnDir"));
            // Waits at most 200 x 10 ms, about two seconds, and does not fail by itself. If btnDir
            // is still hidden then, Tab skips it and the chain expected for tree mode does not
            // match.
            for (int i = 0; i < 200 && !dir->isVisible(); ++i)
                QTest::qWait(10);
        }
        QWidget* window = openWindow(h, kind);
        if (!window)
            return nullptr;
        // An empty `start` puts the focus on the window itself. A name that is not found leaves
        // the focus where it was, so the caller gets the window all the same.
        QWidget* first = start.isEmpty() ? window : window->findChild<QWidget*>(start);
        if (first)
            first->setFocus(Qt::TabFocusReason);
        return window;
    }

private slots:
    void init()
    {
        // Assigning the new fixture destroys the previous one. A failed QVERIFY in init() keeps
        // the test function from running on a half-written catalogue.
        m_fx = std::make_unique<CatalogueFixture>();
        fillEveryWindowCatalogue(*m_fx);
        QVERIFY(m_fx->write());
    }

    void tabReachesEveryControlInOrder_data()
    {
        QTest::addColumn<WindowKind>("kind");
        QTest::addColumn<bool>("treeMode");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("chain"); // after start, until it comes back

        // Both main-window rows share this list; the tree row works on a copy with one button
        // more.
        const QStringList commands{"btnAdd",     "btnRemove", "btnView", "btnNew",  "btnOpen",  "btnSave",
                                   "btnSaveAll", "btnFind",   "btnTree", "btnInfo", "btnAbout", "btnClose"};
        const QStringList sortBar{"btnSortCodeAsc", "btnSortCodeDesc", "btnMatch"};
        const QStringList rightColumn{"lvCateg", "memComments", "dbiPic", "efLabel", "efCapacity", "efClient"};
        QTest::newRow("main, list mode") << WindowKind::Main << false << "efFilter"
                                         << sortBar + QStringList{"lvMain"} + commands +
                                                QStringList{"qt_tabwidget_tabbar", "lvCD1"} + rightColumn;
        QStringList treeCommands = commands;
        // btnTree is at index 8, so btnDir goes in at 9, before btnInfo.
        treeCommands.insert(treeCommands.indexOf("btnTree") + 1, "btnDir");
        QTest::newRow("main, tree mode") << WindowKind::Main << true << "efFilter"
                                         << sortBar + QStringList{"lvMain"} + treeCommands +
                                                QStringList{"qt_tabwidget_tabbar", "tvCD1"} + rightColumn;
        // One stop for the two type items: the arrow keys choose between them.
        QTest::newRow("Find") << WindowKind::Find << false << "efTitle"
                              << QStringList{"rgTypeSoftware", "btnFind", "btnAdd", "btnMatch", "lvResult"};
        QTest::newRow("Melodies") << WindowKind::Melodies << false << "lvMelody" << QStringList{"btnAdd", "btnClose"};
        QTest::newRow("Info") << WindowKind::Info << false << "rem" << QStringList{};
        QTest::newRow("picture") << WindowKind::FullScreen << false << "" << QStringList{};
    }

    void tabReachesEveryControlInOrder()
    {
        QFETCH(WindowKind, kind);
        QFETCH(bool, treeMode);
        QFETCH(QString, start);
        QFETCH(QStringList, chain);
        MainWindowHarness h(m_fx->folder());
        QWidget* window = openWith(h, kind, treeMode, start);
        QVERIFY(window);
        // The order is checked first. The search below then finds controls that accept Tab by
        // their policy but are not in the chain, which the walk alone cannot reveal.
        QCOMPARE(tabChain(window), chain);
        // Nothing that takes the focus from Tab is left out of the chain.
        QStringList missed;
        for (QWidget* w : tabStops(window)) {
            const QString name = w->objectName();
            // tabStops() goes by the focus policy and so lists this item too, while Tab stops only
            // at rgTypeSoftware for the pair.
            const bool otherTypeItem = name == QLatin1String("rgTypeMelody");
            if (name != start && !chain.contains(name) && !otherTypeItem)
                missed << name + QLatin1Char(' ') + QString::fromLatin1(w->metaObject()->className());
        }
        QCOMPARE(missed, QStringList{});
    }

    void everyControlHasAName_data() { windowRows(WithPicture::Yes); }

    void everyControlHasAName()
    {
        QFETCH(WindowKind, kind);
        QFETCH(bool, treeMode);
        MainWindowHarness h(m_fx->folder());
        QWidget* window = openWith(h, kind, treeMode, QString());
        QVERIFY(window);
        const QStringList unnamed = unnamedControls(window);
        // One control per line in the failure message, each with its class and role, since a
        // control without an accessible name may have no object name either.
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    }

    void listNamesAndDescriptions_data()
    {
        QTest::addColumn<WindowKind>("kind");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("described"); // a word the description holds
        QTest::newRow("results") << WindowKind::Find << "lvResult"
                                 << "Results List"
                                 << "Enter";
        QTest::newRow("melodies") << WindowKind::Melodies << "lvMelody"
                                  << "Melody List"
                                  << "Enter";
        // The empty description word is contained in any text, so this row checks the name only.
        QTest::newRow("number of results") << WindowKind::Find << "lblItems"
                                           << "Items: 0" << QString();
        QTest::newRow("software list") << WindowKind::Main << "lvMain"
                                       << "Software List"
                                       << "Shift+F10";
        QTest::newRow("CD tabs") << WindowKind::Main << "PageControl"
                                 << "Designed CDs"
                                 << "Alt+1";
    }

    void listNamesAndDescriptions()
    {
        QFETCH(WindowKind, kind);
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, described);
        MainWindowHarness h(m_fx->folder());
        QWidget* window = openWindow(h, kind);
        QVERIFY(window);
        QWidget* w = window->findChild<QWidget*>(control);
        QVERIFY2(w, qPrintable(control));
        // The interface is owned by Qt's accessibility cache; the test must not delete it.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), name);
        // Only one word is looked for, so the description can be reworded as long as it still
        // mentions the key.
        QVERIFY2(iface->text(QAccessible::Description).contains(described),
                 qPrintable(iface->text(QAccessible::Description)));
    }

    void focusIsVisible_data() { windowRows(WithPicture::No); }

    // Each control looks different with the focus than without it, an empty
    // list and a read-only text box included.
    void focusIsVisible()
    {
        QFETCH(WindowKind, kind);
        QFETCH(bool, treeMode);
        MainWindowHarness h(m_fx->folder());
        QWidget* window = openWith(h, kind, treeMode, QString());
        QVERIFY(window);
        // Failures are collected instead of stopping at the first, so one run names every control
        // whose focus does not show.
        QStringList unchanged;
        for (QWidget* w : tabStops(window)) {
            // The focus is taken away before the first picture: the control may hold it already,
            // or a neighbour's focus frame may reach into the grabbed area.
            if (QWidget* f = QApplication::focusWidget())
                f->clearFocus();
            // Pending events are handled before each picture so that the change of focus has taken
            // effect in what is grabbed.
            QApplication::processEvents();
            const QImage without = around(w);
            w->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            // A control that did not take the focus counts as a failure even if its pixels
            // changed.
            if (!w->hasFocus() || around(w) == without) {
                unchanged << w->objectName();
                without.save("/tmp/keysdiag/" + w->objectName() + "_a.png");
                around(w).save("/tmp/keysdiag/" + w->objectName() + "_b.png");
            }
        }
        QCOMPARE(unchanged, QStringList{});
    }

    void keysSwitchCDs_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        // The key and modifier columns are plain ints, so the enum values are converted here and
        // back again when the key is sent.
        const int ctrl = int(Qt::ControlModifier);
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+Tab") << "lvMain" << 0 << int(Qt::Key_Tab) << ctrl << 1;
        // CD indexes count from 0 and there are three tabs: forward from 2 goes round to 0, and
        // backward from 0 to 2. Alt+3 accordingly selects index 2.
        QTest::newRow("Ctrl+Tab round") << "lvMain" << 2 << int(Qt::Key_Tab) << ctrl << 0;
        QTest::newRow("Ctrl+Shift+Tab round") << "lvMain" << 0 << int(Qt::Key_Tab) << ctrlShift << 2;
        // What the platform sends for Ctrl+Shift+Tab.
        QTest::newRow("Ctrl+Shift+Backtab") << "efFilter" << 2 << int(Qt::Key_Backtab) << ctrlShift << 1;
        QTest::newRow("Ctrl+Tab in a CD list") << "lvCD1" << 0 << int(Qt::Key_Tab) << ctrl << 1;
        QTest::newRow("Alt+3") << "lvMain" << 0 << int(Qt::Key_3) << int(Qt::AltModifier) << 2;
        QTest::newRow("Alt+1") << "efClient" << 2 << int(Qt::Key_1) << int(Qt::AltModifier) << 0;
        QTest::newRow("Alt+2") << "memComments" << 0 << int(Qt::Key_2) << int(Qt::AltModifier) << 1;
    }

    void keysSwitchCDs()
    {
        QFETCH(QString, focus);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        MainWindowHarness h(m_fx->folder());
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // window must be active before the focus is set and the key sent.
        h.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h.w()));
        h.cds().setCurrentIndex(from);
        QWidget* w = h.w().findChild<QWidget*>(focus);
        QVERIFY(w);
        w->setFocus(Qt::TabFocusReason);
        // The key goes to the widget that really has the focus, which differs from `w` if that
        // passes its focus on to a proxy.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(h.current(), to);
        // The key must switch the CD and nothing more; a dialog would mean that it also set off a
        // command.
        QVERIFY(h.dialogs.calls().isEmpty());
    }

    void sortByFromTheKeyboard_data()
    {
        QTest::addColumn<WindowKind>("kind");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("menuKey"); // the Menu key instead of Shift+F10
        // "DOOM" and "Doom" are two separate titles that differ only in case, so the expected
        // order also tells which of them comes first.
        QTest::newRow("software list by size") << WindowKind::Main << "lvMain"
                                               << "Size" << QStringList{"DOOM", "ADOBE DOCS", "alpha", "Doom"} << true;
        QTest::newRow("software list by date")
            << WindowKind::Main << "lvMain"
            << "Sort by Date Descendent" << QStringList{"alpha", "DOOM", "Doom", "ADOBE DOCS"} << false;
        QTest::newRow("CD list by size") << WindowKind::Main << "lvCD1"
                                         << "Size" << QStringList{"DOOM", "ADOBE DOCS", "alpha", "Doom"} << false;
        QTest::newRow("melodies by size") << WindowKind::Melodies << "lvMelody"
                                          << "Size" << QStringList{"Another Song", "Song"} << true;
        QTest::newRow("results by title") << WindowKind::Find << "lvResult"
                                          << "Title" << QStringList{"Another Song", "Song"} << false;
    }

    // Shift+F10 or the Menu key on the list, then the "Sort by" submenu's item.
    void sortByFromTheKeyboard()
    {
        QFETCH(WindowKind, kind);
        QFETCH(QString, list);
        QFETCH(QString, item);
        QFETCH(QStringList, titles);
        QFETCH(bool, menuKey);
        MainWindowHarness h(m_fx->folder());
        // The rows are added as alpha, Doom, ADOBE DOCS, DOOM, which is not the expected order by
        // size, so the test cannot pass without a sort.
        if (list == QLatin1String("lvCD1"))
            h.add({RowAlpha, RowDoom, RowAdobe, RowDOOM});
        QWidget* window = openWindow(h, kind);
        QVERIFY(window);
        // The results list has rows only after a search: the type is set to melody, "song" is
        // typed and Return starts it. The click on the Size header comes before the menu is used,
        // so that choosing "Title" there is a change of column.
        if (kind == WindowKind::Find) {
            auto* find = static_cast<TfrmFind*>(window);
            QTest::mouseClick(find->findChild<QWidget*>(QStringLiteral("rgTypeMelody")), Qt::LeftButton);
            QTest::keyClicks(find->findChild<QWidget*>(QStringLiteral("efTitle")), QStringLiteral("song"));
            QTest::keyClick(find->findChild<QWidget*>(QStringLiteral("efTitle")), Qt::Key_Return);
            QTest::mouseClick(
                find->resultsList()->header()->viewport(), Qt::LeftButton, {},
                QPoint(find->resultsList()->header()->sectionViewportPosition(FindResultsModel::Size) + 5, 5));
        }
        auto* view = window->findChild<QAbstractItemView*>(list);
        QVERIFY(view);
        view->setFocus(Qt::TabFocusReason);
        if (menuKey)
            QTest::keyClick(view, Qt::Key_Menu);
        else if (menuKey)
            QTest::keyClick(view, Qt::Key_Menu);
        else
            QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = waitForPopupMenu();
        QVERIFY(menu);
        // The menu's name is built from the list's, as "lvMain" gives "lvMainMenu", which shows
        // that the key opened the menu of the focused list.
        QCOMPARE(menu->objectName(), list + QStringLiteral("Menu"));
        auto* sortBy = menu->findChild<QMenu*>(QStringLiteral("mnuSortBy"));
        QVERIFY(sortBy);
        // Finding the submenu as a child object does not prove that it is shown; this checks that
        // the menu really has the item that opens it.
        QVERIFY(itemNamed(menu, QStringLiteral("Sort by")));
        QAction* a = itemNamed(sortBy, item);
        QVERIFY2(a, qPrintable(item));
        // trigger() runs the action without a click, which leaves the popup open, so it is closed
        // explicitly before the rows are read.
        a->trigger();
        menu->close();
        QCOMPARE(rowTitles(view->model()), titles);
    }

    // The header's menu holds the same items as the list's "Sort by".
    void headerMenuSorts()
    {
        MainWindowHarness h(m_fx->folder());
        QHeaderView* header = h.w().softwareList()->header();
        // The menu is opened over the CD Name column but "Size" is chosen later, so the final
        // check shows that the item decides the sort and not the column under the mouse. The
        // position is the column's left edge plus 5 pixels, in the viewport's coordinates.
        const QPoint cdName(header->sectionViewportPosition(SoftwareListModel::CDName) + 5, 5);
        rightClick(header->viewport(), cdName);
        QMenu* menu = waitForPopupMenu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("lvMainHeaderMenu"));
        QStringList texts;
        // Separators have no text to compare, so they are written as "-" to check their place as
        // well.
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(texts,
                 (QStringList{"Title", "Size", "CD Name", "-", "Sort by Date Ascendent", "Sort by Date Descendent"}));
        // The comparison above leaves the function on a mismatch, so "Size" is known to exist here
        // and the result needs no null check.
        itemNamed(menu, QStringLiteral("Size"))->trigger();
        menu->close();
        QCOMPARE(h.w().softwareComparison(), Comparison::Size);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need. The moc file included after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestKeyboardAccess)
#include "tst_keyboardaccess.moc"
