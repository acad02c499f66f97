#pragma once
// The real CD-set widget in a host window (named like the main window), with
// its fields panel, a status label for the file name, scripted dialogs, and
// the inner widgets found by their object names so tests can reach them.
#include "core/cds/designedcd.h"
#include "gui/cds/cdsetwidget.h"
#include "gui/cds/integeredit.h"
#include "models/cdset.h"
#include "tests/support/gui/scripteddialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <functional>

namespace lorvo::test {

// The inner widgets of a CD set, found by object name.
struct CDSetWidgets {
    QWidget* window = nullptr;
    QTabWidget* pageControl = nullptr;
    std::array<QStackedWidget*, 3> stacks{};
    std::array<QTreeView*, 3> lists{};
    std::array<QTreeView*, 3> trees{};
    QLineEdit* efLabel = nullptr;
    TIntegerEdit* efCapacity = nullptr;
    QLineEdit* efClient = nullptr;
    QLabel* lblFree = nullptr;
    QProgressBar* capacityBar = nullptr;
    QLabel* statusFilePanel = nullptr;
};
CDSetWidgets findCDSetWidgets(QWidget& window, QLabel* statusFilePanel);

// A copy of a CD (rows, tree, label, capacity, file name, comparison).
void copyCD(const DesignedCD& from, DesignedCD& to);
// What loading `cd` from a file would bring, for putting a prepared CD on screen.
LoadedCD asLoaded(const DesignedCD& cd, const QByteArray& client);

// DialogsT is the scripted double the CD set talks to; a harness that needs
// to watch the boxes passes a subclass of ScriptedDialogs.
template <class DialogsT = ScriptedDialogs> struct BasicCDSetHarness {
    BasicCDSetHarness(char sep, qint32 capacity)
    {
        window.setObjectName("frmMain");
        auto* layout = new QVBoxLayout(&window);
        controller = new CDSetWidget(dialogs, sep, capacity, &window);
        controller->setObjectName("CDSet");
        layout->addWidget(controller);
        layout->addWidget(controller->fieldsPanel());
        auto* status = new QLabel(&window);
        status->setObjectName("StatusBarPanel1");
        layout->addWidget(status);
        QObject::connect(controller, &CDSetWidget::fileNameShown, status, &QLabel::setText);
        w = findCDSetWidgets(window, status);
        window.resize(640, 480);
    }

    int current() const { return controller->currentIndex(); }
    const DesignedCD& cd(int i = -1) const { return controller->cd(i < 0 ? current() : i); }
    QString tabCaption(int i) const { return w.pageControl->tabText(i); }

    // A click on a header of CD i's list.
    void clickColumn(int i, int column) { emit w.lists[size_t(i)]->header()->sectionClicked(column); }
    // Gives CD i a file name behind the views' back; the status bar keeps what it shows.
    void setFileName(int i, const QString& path)
    {
        const QString shown = w.statusFilePanel->text();
        edit(i, [&path](DesignedCD& c) { c.cdFileName = path; });
        w.statusFilePanel->setText(shown);
    }

    // Shows a prepared CD in CD i as an Open would (a reset of its views).
    void put(int i, const DesignedCD& prepared)
    {
        controller->loadCD(i, asLoaded(prepared, controller->client()), prepared.cdFileName);
    }
    // Changes a copy of CD i and shows the result in its place.
    void edit(int i, const std::function<void(DesignedCD&)>& change)
    {
        DesignedCD copy;
        copyCD(cd(i), copy);
        change(copy);
        put(i, copy);
    }

    // Declared first, so it outlives the widgets that talk to it.
    DialogsT dialogs;
    QWidget window;
    CDSetWidget* controller = nullptr; // owned by window
    CDSetWidgets w;
};

using CDSetHarness = BasicCDSetHarness<>;

} // namespace lorvo::test
