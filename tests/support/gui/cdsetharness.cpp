#include "cdsetharness.h"

#include <QVBoxLayout>

namespace lorvo::test {

void buildCDSetWidgets(QWidget& window, CDSetWidgets& w)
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
}

} // namespace lorvo::test
