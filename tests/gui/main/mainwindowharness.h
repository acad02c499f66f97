#pragma once
// The real main window over a small fixture catalogue with scripted dialogs,
// and the helpers its designed-CD tests share.
#include "core/cds/designedcd.h"
#include "gui/cds/cdsetwidget.h"
#include "gui/common/titlelistview.h"
#include "gui/main/mainwindow.h"
#include "models/cdmodels.h"
#include "models/softwarelistmodel.h"
#include "models/titlerowsmime.h"
#include "tests/support/core/fixture.h"
#include "tests/support/gui/cdsetharness.h"
#include "tests/support/gui/scripteddialogs.h"
#include "tests/support/gui/testjpeg.h"

#include <QAction>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace lorvo::test {

// Category 1 in file order: DOOM 9.5, ADOBE DOCS 10.0, Doom 700.0, alpha
// 12.3456; line 7 of info.txt is 700; DOOM has a picture.
inline void fillCDCatalogue(CatalogueFixture& fx)
{
    fx.addCategory(1, "Games").addCategory(2, "Tools");
    fx.addSoftware(30, "DOOM", 95000, "CD01", 1, 1993, "Shooter")
        .addSoftware(10, "ADOBE DOCS", 100000, "CD02", 1, 1999, "Manuals")
        .addSoftware(20, "Doom", 7000000, "CD03", 1, 2004, "Sequel")
        .addSoftware(40, "alpha", 123456, "cd04", 1, 2001, "First letters");
    QList<QByteArray> info = CatalogueFixture::defaultInfoLines();
    info[6] = "700";
    fx.setInfoLines(info);
    fx.appendRawBytes(QStringLiteral("NoPic.jpg"), encodeJpeg(solidImage(8, 8, Qt::gray)));
    fx.appendRawBytes(QStringLiteral("30.jpg"), encodeJpeg(solidImage(8, 8, Qt::red)));
}

// Rows of lvMain in file order.
enum SoftwareRowIndex { RowDOOM = 0, RowAdobe = 1, RowDoom = 2, RowAlpha = 3 };

struct MainWindowHarness {
    explicit MainWindowHarness(const QString& folder, char sep = '.')
        : window(std::make_unique<TfrmMain>(
              folder, dialogs, [] { return QDate(2024, 5, 1); }, nullptr, sep))
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
    }

    TfrmMain& w() const { return *window; }
    CDSetWidget& cds() const { return *window->cdSet(); }
    int current() const { return cds().currentIndex(); }
    const DesignedCD& cd(int i = -1) const { return cds().cd(i < 0 ? current() : i); }
    template <class T> T* named(const QString& name) const { return window->findChild<T*>(name); }
    QTreeView* list(int i = -1) const
    {
        return named<QTreeView>("lvCD" + QString::number((i < 0 ? current() : i) + 1));
    }
    QTreeView* tree(int i = -1) const
    {
        return named<QTreeView>("tvCD" + QString::number((i < 0 ? current() : i) + 1));
    }
    QString freeText() const { return named<QLabel>("lblFree")->text(); }
    QString filePanel() const { return named<QLabel>("StatusBarPanel1")->text(); }
    // The CD set's inner widgets, found by their names.
    test::CDSetWidgets widgets() const { return test::findCDSetWidgets(*window, named<QLabel>("StatusBarPanel1")); }

    // The software list's drag payload of its selected rows.
    std::unique_ptr<QMimeData> softwareDrag() const
    {
        return std::unique_ptr<QMimeData>(
            window->softwareModel()->mimeData(window->softwareList()->selectionModel()->selectedRows()));
    }
    // A platform drag's enter, move and drop at `at` on a view's viewport;
    // true when the drop was taken.
    static bool sendDrop(QAbstractItemView* view, QPoint at, const QMimeData* mime)
    {
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        return drop.isAccepted();
    }

    QLabel* hintPanel() const { return window->findChild<QLabel*>(QStringLiteral("StatusBarPanel0")); }

    // Triggers a command of the tool bar the way a click does.
    void click(const char* name) const
    {
        QAction* a = window->action(QLatin1String(name));
        QVERIFY2(a && a->isVisible() && a->isEnabled(), name);
        a->trigger();
    }

    // Switches CD tabs by a click on the tab bar.
    void clickTab(int index) const
    {
        QTabBar* bar = named<QTabWidget>("PageControl")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCOMPARE(current(), index);
    }

    // Chooses rows of the software list, as ctrl-clicks would.
    void selectSoftware(std::initializer_list<int> rows) const
    {
        QItemSelectionModel* sel = window->softwareList()->selectionModel();
        sel->clearSelection();
        for (int r : rows)
            sel->select(window->softwareModel()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Adds software rows through the Add button.
    void add(std::initializer_list<int> rows) const
    {
        selectSoftware(rows);
        click("btnAdd");
    }

    // Creates a directory with btnDir under the selected node.
    void makeDirectory(const QString& typed)
    {
        dialogs.queueInput(typed);
        click("btnDir");
    }

    CDNode* childNamed(const CDNode* parent, const QByteArray& text) const
    {
        for (const auto& c : parent->children()) {
            if (c->text == text)
                return c.get();
        }
        return nullptr;
    }

    void selectNode(const CDNode* node) const { cds().selectNode(current(), node); }

    // Selects rows of the current CD list by ID.
    void selectRowsById(std::initializer_list<const char*> ids) const
    {
        std::vector<int> rows;
        for (const char* id : ids)
            rows.push_back(FindRowByID(cd().rows, id));
        cds().selectRows(current(), rows);
    }

    QStringList rowIds(int i = -1) const
    {
        QStringList out;
        for (const CDRow& r : cd(i).rows)
            out << QString::fromLatin1(r.id);
        return out;
    }

    QStringList selectedRowIds(int i = -1) const
    {
        QStringList out;
        const int index = i < 0 ? current() : i;
        for (int r : cds().selectedRows(index))
            out << QString::fromLatin1(cd(index).rows[size_t(r)].id);
        return out;
    }

    // The tree as text: "text:ID" and the children in braces, in tree order.
    static QString treeText(const CDNode* node)
    {
        if (!node)
            return QStringLiteral("(empty)");
        QString out = QString::fromLatin1(node->text) + QLatin1Char(':') + QString::fromLatin1(node->id());
        if (!node->children().empty()) {
            QStringList kids;
            for (const auto& c : node->children())
                kids << treeText(c.get());
            out += QLatin1Char('{') + kids.join(QLatin1Char(',')) + QLatin1Char('}');
        }
        return out;
    }
    QString treeText(int i = -1) const { return treeText(cd(i).tree.root()); }

    QByteArray selectedNodeId(int i = -1) const
    {
        const CDNode* n = cds().selectedNode(i < 0 ? current() : i);
        return n ? n->id() : QByteArray("(none)");
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TfrmMain> window;
};

// Replaces the text of a field by typing, as a user would.
inline void retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

inline QPoint nodeCentre(const MainWindowHarness& h, const CDNode* node)
{
    QTreeView* view = h.tree();
    return view->visualRect(h.cds().cdSet().treeModel(h.current())->indexForNode(node)).center();
}

} // namespace lorvo::test
