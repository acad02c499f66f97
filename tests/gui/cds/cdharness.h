#pragma once
// The widgets of a CD set as the main window makes them (same object names),
// with the scripted dialogs and a controller over them.
#include "gui/cds/cdmodels.h"
#include "gui/cds/cdsetcontroller.h"
#include "gui/cds/cdsetwidgets.h"
#include "gui/cds/integeredit.h"
#include "tests/support/gui/scripteddialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace lorvo::test {

struct CDHarness {
    explicit CDHarness(char sep = '.', qint32 capacity = 675)
    {
        window.setObjectName("frmMain");
        auto* layout = new QVBoxLayout(&window);
        w.window = &window;
        w.pageControl = new QTabWidget(&window);
        w.pageControl->setObjectName("PageControl");
        layout->addWidget(w.pageControl);
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            auto* sheet = new QWidget;
            sheet->setObjectName("tsCD" + n);
            auto* sheetLayout = new QVBoxLayout(sheet);
            auto* stack = new QStackedWidget(sheet);
            sheetLayout->addWidget(stack);
            auto* list = new QTreeView;
            list->setObjectName("lvCD" + n);
            auto* tree = new QTreeView;
            tree->setObjectName("tvCD" + n);
            stack->addWidget(list);
            stack->addWidget(tree);
            w.pageControl->addTab(sheet, "tsCD" + n);
            w.stacks[size_t(i)] = stack;
            w.lists[size_t(i)] = list;
            w.trees[size_t(i)] = tree;
        }
        w.efLabel = new QLineEdit(&window);
        w.efLabel->setObjectName("efLabel");
        w.efCapacity = new TIntegerEdit(&window);
        w.efCapacity->setObjectName("efCapacity");
        w.efClient = new QLineEdit("No Name", &window);
        w.efClient->setObjectName("efClient");
        w.lblFree = new QLabel(&window);
        w.lblFree->setObjectName("lblFree");
        w.capacityBar = new QProgressBar(&window);
        w.capacityBar->setObjectName("pbCapacity");
        w.statusBar = new QStatusBar(&window);
        w.statusBar->setObjectName("StatusBar");
        w.statusFilePanel = new QLabel(w.statusBar);
        w.statusBar->addPermanentWidget(w.statusFilePanel);
        for (QWidget* field : {static_cast<QWidget*>(w.efLabel), static_cast<QWidget*>(w.efCapacity),
                               static_cast<QWidget*>(w.efClient), static_cast<QWidget*>(w.lblFree),
                               static_cast<QWidget*>(w.capacityBar), static_cast<QWidget*>(w.statusBar)})
            layout->addWidget(field);
        window.resize(640, 480);
        controller = std::make_unique<CDSetController>(w, dialogs, sep, capacity);
    }

    static CDRow software(const char* title, const char* size, qint64 code, const char* cdName = "GAMES")
    {
        return CDRow{title, size, cdName, "S" + QByteArray::number(code)};
    }

    int current() const { return controller->currentIndex(); }
    QTreeView* list(int i = -1) const { return w.lists[size_t(i < 0 ? current() : i)]; }
    QTreeView* tree(int i = -1) const { return w.trees[size_t(i < 0 ? current() : i)]; }
    DesignedCD& cd(int i = -1) { return controller->cd(i < 0 ? current() : i); }
    QString freeText() const { return w.lblFree->text(); }
    QString tabCaption(int i) const { return w.pageControl->tabText(i); }

    // Titles of the current CD's rows, in list order.
    QList<QByteArray> rowTitles(int i = -1)
    {
        QList<QByteArray> out;
        for (const CDRow& r : cd(i).rows)
            out.append(r.title);
        return out;
    }
    // Row titles of the list view's selection, in list order.
    QList<QByteArray> selectedTitles(int i = -1)
    {
        QList<QByteArray> out;
        for (int r : controller->selectedRows(i < 0 ? current() : i))
            out.append(cd(i).rows[size_t(r)].title);
        return out;
    }
    // A directory made through the core tree, then shown.
    CDNode* addDirectory(CDNode* parent, const char* name)
    {
        DesignedCD& c = cd();
        CDNode* node = c.tree.addChild(parent, name, "D" + QByteArray::number(c.tree.nextDirectoryNumber()));
        controller->refreshCD(current());
        return node;
    }

    QWidget window;
    CDSetWidgets w;
    ScriptedDialogs dialogs;
    std::unique_ptr<CDSetController> controller;
};

} // namespace lorvo::test
