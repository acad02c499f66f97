// Every window the program opens (main, Find, Melodies, Info, full screen)
// draws every text of its own in the 8-point window face, captions under a
// style sheet and widgets made without a parent included.
#include "everywindow.h"
#include "gui/common/widgetstyle.h"
#include "gui/pictures/fullscreen.h"
#include "gui/windows/findwindow.h"
#include "gui/windows/infowindow.h"
#include "gui/windows/melodywindow.h"
#include "mainwindowharness.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>

using namespace lorvo;
using namespace lorvo::test;

namespace {

bool bearsText(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QProgressBar*>(w);
}

QString describeWidget(const QWidget* w)
{
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (auto* group = qobject_cast<const QGroupBox*>(w))
        text = group->title();
    return QStringLiteral("%1 \"%2\" (%3) in %4")
        .arg(QString::fromLatin1(w->metaObject()->className()), text, w->objectName(), w->window()->objectName());
}

// The text-bearing widgets of `window` (not of windows opened from it) whose
// font is not the window face; empty when all are right.
QStringList wrongFaces(QWidget* window)
{
    const QFontInfo face(windowFont());
    QStringList wrong;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    int checked = 0;
    for (QWidget* w : std::as_const(widgets)) {
        if (w->window() != window || !bearsText(w))
            continue;
        w->ensurePolished(); // a style sheet sets the font it draws with when it polishes
        ++checked;
        const QFontInfo drawn(w->font());
        if (w->font().pointSize() != 8 || drawn.family() != face.family())
            wrong << describeWidget(w) + QStringLiteral(": %1 %2").arg(drawn.family()).arg(w->font().pointSize());
    }
    if (checked == 0 && !qobject_cast<TfrmFullScreen*>(window))
        wrong << QStringLiteral("no text in ") + window->objectName();
    return wrong;
}

// Software 1 is an album with two melodies.
void fillFacesCatalogue(CatalogueFixture& fx)
{
    fillCDCatalogue(fx);
    fx.addCategory(3, "Albums", 2).addSoftware(1, "ABBA", 7000000, "CD09", 3).addMelody(10, 1, "Song", 40000);
}

} // namespace

class TestWindowFaces : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogueFixture> m_fx;

private slots:
    void init()
    {
        m_fx = std::make_unique<CatalogueFixture>();
        fillFacesCatalogue(*m_fx);
        QVERIFY(m_fx->write());
    }

    void mainWindow()
    {
        MainWindowHarness h(m_fx->folder());
        QVERIFY2(wrongFaces(&h.w()).isEmpty(), qPrintable(wrongFaces(&h.w()).join(u'\n')));
    }

    void findWindow()
    {
        MainWindowHarness h(m_fx->folder());
        QPointer<TfrmFind> find = openFindWindow(h);
        QVERIFY(find);
        // "Items:", "Software" and "Melody" among them.
        QVERIFY2(wrongFaces(find).isEmpty(), qPrintable(wrongFaces(find).join(u'\n')));

        // A widget made without a parent and added once the window is up.
        auto* late = new QLabel(QStringLiteral("Late"));
        find->centralWidget()->layout()->addWidget(late);
        late->show();
        QTRY_VERIFY2(wrongFaces(find).isEmpty(), qPrintable(wrongFaces(find).join(u'\n')));
        find->close();
    }

    void melodiesWindow()
    {
        MainWindowHarness h(m_fx->folder());
        auto* melodies = openMelodyWindow(h);
        QVERIFY(melodies);
        QVERIFY2(wrongFaces(melodies).isEmpty(), qPrintable(wrongFaces(melodies).join(u'\n')));
    }

    void infoWindow()
    {
        MainWindowHarness h(m_fx->folder());
        QStringList wrong{QStringLiteral("not opened")};
        QTimer::singleShot(0, &h.w(), [&wrong] {
            auto* info = qobject_cast<TfrmInfo*>(QApplication::activeModalWidget());
            if (!info)
                return;
            wrong = wrongFaces(info);
            info->close();
        });
        h.click("btnInfo");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    void fullScreenWindow()
    {
        MainWindowHarness h(m_fx->folder());
        TfrmFullScreen full(&h.w());
        full.show();
        QVERIFY(QTest::qWaitForWindowExposed(&full));
        QVERIFY2(wrongFaces(&full).isEmpty(), qPrintable(wrongFaces(&full).join(u'\n')));
    }
};

QTEST_MAIN(TestWindowFaces)
#include "tst_windowfaces.moc"
