#pragma once
// The widgets of a CD set as the main window makes them (same object names),
// with scripted dialogs and a controller over them. The widget headers come
// along so tests can reach into the fields.
#include "gui/cds/cdsetcontroller.h"
#include "gui/cds/cdsetwidgets.h"
#include "gui/cds/integeredit.h"
#include "tests/support/gui/scripteddialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QWidget>

#include <memory>

namespace lorvo::test {

// Builds the tab sheets, list and tree views and the fields of a CD set into
// window, with the object names the main window gives them.
void buildCDSetWidgets(QWidget& window, CDSetWidgets& w);

// DialogsT is the scripted double the controller talks to; a harness that
// needs to watch the boxes passes a subclass of ScriptedDialogs.
template <class DialogsT = ScriptedDialogs> struct BasicCDSetHarness {
    BasicCDSetHarness(char sep, qint32 capacity)
    {
        buildCDSetWidgets(window, w);
        controller = std::make_unique<CDSetController>(w, dialogs, sep, capacity);
    }

    int current() const { return controller->currentIndex(); }
    DesignedCD& cd(int i = -1) { return controller->cd(i < 0 ? current() : i); }
    QString tabCaption(int i) const { return w.pageControl->tabText(i); }

    QWidget window;
    CDSetWidgets w;
    DialogsT dialogs;
    std::unique_ptr<CDSetController> controller;
};

using CDSetHarness = BasicCDSetHarness<>;

} // namespace lorvo::test
