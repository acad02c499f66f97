#pragma once
// Every window the program opens, each opened as the program opens it, over
// one catalogue whose album (category 3, ABBA) has two melodies.
#include "gui/pictures/fullscreen.h"
#include "gui/windows/findwindow.h"
#include "gui/windows/infowindow.h"
#include "gui/windows/melodywindow.h"
#include "mainwindowharness.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>

namespace lorvo::test {

inline void fillEveryWindowCatalogue(CatalogueFixture& fx)
{
    fillCDCatalogue(fx);
    fx.addCategory(3, "Albums", 2)
        .addSoftware(1, "ABBA", 7000000, "CD09", 3)
        .addMelody(10, 1, "Song", 40000)
        .addMelody(11, 1, "Another Song", 20000);
}

// The popup menu a click or a key has just opened, once it is there.
inline QMenu* waitForPopupMenu()
{
    QMenu* menu = nullptr;
    for (int i = 0; i < 50 && !menu; ++i) {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            QTest::qWait(10);
    }
    return menu;
}

// The windows by the name the table rows give them.
enum class WindowKind { Main, Find, Melodies, Info, FullScreen };

// A new Find window through the main window's Find command.
inline TfrmFind* openFindWindow(const MainWindowHarness& h)
{
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    h.click("btnFind");
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<TfrmFind*>(w); f && !before.contains(w)) {
            if (!QTest::qWaitForWindowExposed(f))
                qWarning("find window not exposed");
            return f;
        }
    }
    return nullptr;
}

// The Melodies window of the album, chosen in the software list.
inline TfrmMelody* openMelodyWindow(const MainWindowHarness& h)
{
    h.w().categoryList()->setCurrentIndex(h.w().categoryList()->model()->index(2, 0));
    h.selectSoftware({0});
    h.w().pmiSoftwareListClick();
    auto* melodies = h.w().findChild<TfrmMelody*>();
    if (melodies && !QTest::qWaitForWindowExposed(melodies))
        qWarning("melody window not exposed");
    return melodies;
}

// The window of that kind, shown and active; the main window is the harness's
// own. Info and the picture window are shown modal as the program shows
// them, without a loop of their own.
inline QWidget* openWindow(const MainWindowHarness& h, WindowKind kind)
{
    QWidget* w = nullptr;
    switch (kind) {
    case WindowKind::Main:
        w = &h.w();
        break;
    case WindowKind::Find:
        w = openFindWindow(h);
        break;
    case WindowKind::Melodies:
        w = openMelodyWindow(h);
        break;
    case WindowKind::Info:
        w = new TfrmInfo(h.w().catalogue(), &h.w());
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        break;
    case WindowKind::FullScreen:
        w = new TfrmFullScreen(&h.w());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        break;
    }
    if (!w)
        return nullptr;
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("window not exposed");
    // A dialog shown over the active main window is not activated by the
    // offscreen platform by itself.
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w))
        qWarning("window not active");
    return w;
}

} // namespace lorvo::test

Q_DECLARE_METATYPE(lorvo::test::WindowKind)
