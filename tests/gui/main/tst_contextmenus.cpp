// The context menus of the lists: each opens on a right click with the
// window's own command actions (so their enabled and hidden states are the
// buttons'), and each item does what its button does.
#include "everywindow.h"
#include "models/findresultsmodel.h"
#include "models/melodylistmodel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

using namespace lorvo;
using namespace lorvo::test;

namespace {

// A right click on the row as the platform delivers it: the press selects
// the row, then the context-menu event opens the menu.
QMenu* rightClickRow(QAbstractItemView* view, int row)
{
    const QModelIndex index = view->model()->index(row, 0);
    const QPoint at = index.isValid() ? view->visualRect(index).center() : QPoint(5, 5);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &event);
    return waitForPopupMenu();
}

// The menu's visible items by name: a separator "-", a submenu by its menu's name.
QStringList itemNames(const QMenu* menu)
{
    QStringList names;
    for (QAction* a : menu->actions()) {
        if (!a->isVisible())
            continue;
        if (a->isSeparator())
            names << QStringLiteral("-");
        else if (a->menu())
            names << a->menu()->objectName();
        else
            names << a->objectName();
    }
    return names;
}

QAction* itemOf(const QMenu* menu, const QString& name)
{
    for (QAction* a : menu->actions()) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

// Chooses the item with a click, as the user does.
void clickItem(QMenu* menu, const QString& name)
{
    QAction* a = itemOf(menu, name);
    QVERIFY2(a, qPrintable(name));
    QVERIFY2(a->isEnabled(), qPrintable(name));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
}

struct Fixture {
    Fixture()
    {
        fillEveryWindowCatalogue(fx);
        if (!fx.write())
            qFatal("fixture not written");
        h = std::make_unique<MainWindowHarness>(fx.folder());
    }
    CatalogueFixture fx;
    std::unique_ptr<MainWindowHarness> h;
};

// A Find window listing the melodies with "song" in their title.
TfrmFind* findSongs(const MainWindowHarness& h)
{
    TfrmFind* find = openFindWindow(h);
    if (!find)
        return nullptr;
    QTest::mouseClick(find->findChild<QWidget*>(QStringLiteral("rgTypeMelody")), Qt::LeftButton);
    QWidget* title = find->findChild<QWidget*>(QStringLiteral("efTitle"));
    QTest::keyClicks(title, QStringLiteral("song"));
    QTest::keyClick(title, Qt::Key_Return);
    return find;
}

} // namespace

class TestContextMenus : public QObject {
    Q_OBJECT

private slots:
    void menuHoldsTheWindowsCommands_data()
    {
        QTest::addColumn<WindowKind>("kind");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("treeMode");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("software list") << WindowKind::Main << "lvMain" << false
                                       << QStringList{"btnAdd", "actBestFill", "popView", "-", "mnuSortBy"};
        QTest::newRow("CD list") << WindowKind::Main << "lvCD1" << false
                                 << QStringList{"btnRemove", "popView", "-", "actUndo", "actRedo", "-", "mnuSortBy"};
        QTest::newRow("CD tree") << WindowKind::Main << "tvCD1" << true
                                 << QStringList{"btnRemove", "popView", "btnDir", "actRename",
                                                "-",         "actUndo", "actRedo"};
        QTest::newRow("Find results") << WindowKind::Find << "lvResult" << false
                                      << QStringList{"btnAdd", "actBestFill", "-", "mnuSortBy"};
        QTest::newRow("melodies") << WindowKind::Melodies << "lvMelody" << false
                                  << QStringList{"btnAdd", "actBestFill", "-", "mnuSortBy"};
    }

    void menuHoldsTheWindowsCommands()
    {
        QFETCH(WindowKind, kind);
        QFETCH(QString, list);
        QFETCH(bool, treeMode);
        QFETCH(QStringList, items);
        Fixture f;
        if (treeMode)
            f.h->click("btnTree");
        f.h->add({RowDOOM});
        QWidget* window = kind == WindowKind::Find ? findSongs(*f.h) : openWindow(*f.h, kind);
        QVERIFY(window);
        auto* view = window->findChild<QAbstractItemView*>(list);
        QVERIFY(view);
        QMenu* menu = rightClickRow(view, 0);
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), list + QStringLiteral("Menu"));
        QCOMPARE(itemNames(menu), items);
        // The very actions of the window, which its bar and keys use too.
        for (QAction* a : menu->actions()) {
            // View comes with its menu (Software List, Designed CD), as on its button.
            if (a->isSeparator() || (a->menu() && a->objectName() != QLatin1String("btnView")))
                continue;
            // Best Fill is the main window's one action, shared by the other windows' lists.
            const QObject* owner = a->objectName() == QLatin1String("actBestFill") ? &f.h->w() : window;
            QCOMPARE(owner->findChild<QAction*>(a->objectName(), Qt::FindDirectChildrenOnly), a);
            QVERIFY2(a->isEnabled() || a->objectName() == QLatin1String("actRedo"), qPrintable(a->objectName()));
        }
        menu->close();
    }

    // Undo and Redo say what they take back, show their keys and follow the history.
    void undoAndRedoFromTheMenu()
    {
        Fixture f;
        f.h->add({RowDOOM});
        QMenu* menu = rightClickRow(f.h->list(), 0);
        QVERIFY(menu);
        QAction* undo = itemOf(menu, QStringLiteral("actUndo"));
        QAction* redo = itemOf(menu, QStringLiteral("actRedo"));
        QVERIFY(undo && redo);
        QCOMPARE(undo->text(), QStringLiteral("Undo Add"));
        QCOMPARE(undo->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))});
        QCOMPARE(redo->shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                                         QKeySequence(QStringLiteral("Ctrl+Y"))}));
        QVERIFY(!redo->isEnabled());
        clickItem(menu, QStringLiteral("actUndo"));
        QCOMPARE(f.h->rowIds(), QStringList{});
        QCOMPARE(redo->text(), QStringLiteral("Redo Add"));
        QVERIFY(redo->isEnabled());
        QVERIFY(!undo->isEnabled());

        // From the menu of the empty list, Redo puts the title back.
        menu = rightClickRow(f.h->list(), 0);
        QVERIFY(menu);
        clickItem(menu, QStringLiteral("actRedo"));
        QCOMPARE(f.h->rowIds(), QStringList{"S30"});
    }

    void softwareListAdd()
    {
        Fixture f;
        QMenu* menu = rightClickRow(f.h->w().softwareList(), RowAdobe);
        QVERIFY(menu);
        clickItem(menu, QStringLiteral("btnAdd"));
        QCOMPARE(f.h->rowIds(), QStringList{"S10"});
    }

    void cdListRemove()
    {
        Fixture f;
        f.h->add({RowDOOM, RowAdobe});
        QMenu* menu = rightClickRow(f.h->list(), 0);
        QVERIFY(menu);
        const QString removed = f.h->rowIds().first();
        clickItem(menu, QStringLiteral("btnRemove"));
        QCOMPARE(f.h->rowIds().size(), 1);
        QVERIFY(!f.h->rowIds().contains(removed));
    }

    void cdTreeCreateDirectoryAndRename()
    {
        Fixture f;
        f.h->click("btnTree");
        QMenu* menu = rightClickRow(f.h->tree(), 0); // the root
        QVERIFY(menu);
        f.h->dialogs.queueInput(QStringLiteral("GAMES"));
        clickItem(menu, QStringLiteral("btnDir"));
        QVERIFY(f.h->childNamed(f.h->cd().tree.root(), "GAMES"));

        // Rename opens the editor on the chosen node, as F2 does.
        const CDNode* dir = f.h->childNamed(f.h->cd().tree.root(), "GAMES");
        f.h->selectNode(dir);
        QTreeView* tree = f.h->tree();
        const QPoint at = nodeCentre(*f.h, dir);
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree->viewport(), &event);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        clickItem(menu, QStringLiteral("actRename"));
        QLineEdit* editor = nullptr;
        for (int i = 0; i < 50 && !editor; ++i) {
            for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>()) {
                if (e->isVisible())
                    editor = e;
            }
            if (!editor)
                QTest::qWait(10);
        }
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("GAMES"));
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, QStringLiteral("TOOLS"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Enter commits once the key has been handled.
        QTRY_VERIFY(f.h->childNamed(f.h->cd().tree.root(), "TOOLS"));
        QVERIFY(!f.h->childNamed(f.h->cd().tree.root(), "GAMES"));
    }

    void findResultsAdd()
    {
        Fixture f;
        TfrmFind* find = findSongs(*f.h);
        QVERIFY(find);
        QCOMPARE(find->resultsModel()->rowCount(), 2);
        QMenu* menu = rightClickRow(find->resultsList(), 0);
        QVERIFY(menu);
        clickItem(menu, QStringLiteral("btnAdd"));
        QCOMPARE(f.h->cd().rows.size(), size_t(1));
        QVERIFY(f.h->rowIds().first().startsWith(QLatin1Char('M')));
    }

    void melodyListAdd()
    {
        Fixture f;
        TfrmMelody* melodies = openMelodyWindow(*f.h);
        QVERIFY(melodies);
        QMenu* menu = rightClickRow(melodies->melodyList(), 1);
        QVERIFY(menu);
        clickItem(menu, QStringLiteral("btnAdd"));
        QCOMPARE(f.h->cd().rows.size(), size_t(1));
        QCOMPARE(f.h->cd().rows.front().title, melodies->melodyModel()->index(1, 0).data().toString().toLatin1());
    }
};

QTEST_MAIN(TestContextMenus)
#include "tst_contextmenus.moc"
