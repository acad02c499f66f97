// The main window as a desktop program: keys for the commands, keyboard
// access to the buttons and the picture, names for screen readers, the icon,
// and saved CDs named on the command line.
#include "gui/cds/integeredit.h"
#include "gui/common/commands.h"
#include "gui/main/appicon.h"
#include "gui/pictures/detailspanel.h"
#include "gui/pictures/fullscreen.h"
#include "gui/savedcd/savedcdcommands.h"
#include "mainwindowharness.h"
#include "models/capacitydescription.h"

#include <QAccessible>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace lorvo;
using namespace lorvo::test;

namespace {

// Keys go to the widget with the focus, as the platform sends them.
void press(const QKeySequence& keys)
{
    // QVERIFY returns only from this helper, so with no focused widget the failure is recorded, no
    // key is sent and the calling test runs on.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keySequence(focus, keys);
}

QString accessibleName(QWidget* w)
{
    // A widget without an accessibility interface gives an empty name, which callers see the same
    // way as a control that was left unnamed.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Asks each toolbar of the window in turn, since widgetForAction gives null on a bar that does not
// hold the action. The result is null when the action is unknown or its widget is not a
// QToolButton.
QToolButton* buttonOf(TfrmMain& w, const QString& action)
{
    for (QToolBar* bar : w.findChildren<QToolBar*>()) {
        if (QAction* a = w.action(action)) {
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                return b;
        }
    }
    return nullptr;
}

// Closes every modal window and popup menu that opens while it lives, and
// keeps their object names: a command that opens one must not hang the test.
class CloseWhatOpens {
public:
    // The timer also fires inside the nested event loop of a modal window or menu, which is what
    // lets it end a call that would otherwise block. The callback holds this object's address, so
    // the object has to stay where it was made.
    CloseWhatOpens()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // A popup is taken before a modal window, and one widget is closed per tick. A window
            // still active at the next tick is listed again, and callers compare the whole list.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened << popup->objectName();
                popup->close();
            } else if (QWidget* modal = QApplication::activeModalWidget()) {
                opened << modal->objectName();
                modal->close();
            }
        });
        m_timer.start();
    }
    QStringList opened;

private:
    QTimer m_timer;
};

} // namespace

// Every test starts from a new catalogue written by init() and, where it needs a window, makes its
// own through open(). Slots ending in _data supply the rows for the slot of the same name without
// the suffix.
class TestDesktopIntegration : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogueFixture> m_fx;

    // The window shown and active, as shortcuts need.
    std::unique_ptr<MainWindowHarness> open()
    {
        // The harness works on the fixture's folder, so init() must have written the catalogue
        // first.
        auto h = std::make_unique<MainWindowHarness>(m_fx->folder());
        h->w().activateWindow();
        // A window that does not become active gives only a warning here; the test goes on and may
        // then fail on its key presses.
        if (!QTest::qWaitForWindowActive(&h->w()))
            qWarning("window not active");
        return h;
    }

private slots:
    void init()
    {
        // Runs before every test function and every data row, so nothing one row changes in the
        // catalogue folder reaches the next. A failure here skips the test body.
        m_fx = std::make_unique<CatalogueFixture>();
        fillCDCatalogue(*m_fx);
        QVERIFY(m_fx->write());
    }

    void shortcutRunsItsCommand_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("treeMode");
        // Compared as a whole list, so an extra dialog fails the row just as a missing one does.
        QTest::addColumn<QStringList>("dialogs"); // what the command shows with no answer queued
        QTest::addColumn<QString>("opens");       // a window or menu it opens

        const QStringList none;
        QTest::newRow("Add") << "btnAdd" << QKeySequence("Ctrl++") << false << none << QString();
        // Ctrl++ without Shift on a US layout.
        QTest::newRow("Add, Ctrl+=") << "btnAdd" << QKeySequence("Ctrl+=") << false << none << QString();
        QTest::newRow("Remove") << "btnRemove" << QKeySequence("Ctrl+-") << false << none << QString();
        QTest::newRow("View") << "btnView" << QKeySequence("F3") << false << none
                              << QString(); // nothing selected: no menu
        QTest::newRow("New") << "btnNew" << QKeySequence("Ctrl+N") << false << QStringList{"confirm"} << QString();
        QTest::newRow("Open") << "btnOpen" << QKeySequence("Ctrl+O") << false << QStringList{"open"} << QString();
        // Nothing has been put on the CD, and Save shows no dialog; saveProposesLabelAsFileName
        // adds a title first and does get a proposed name.
        QTest::newRow("Save") << "btnSave" << QKeySequence("Ctrl+S") << false << none << QString();
        QTest::newRow("Save All") << "btnSaveAll" << QKeySequence("Ctrl+Shift+S") << false << none << QString();
        QTest::newRow("Find") << "btnFind" << QKeySequence("Ctrl+F") << false << none << QString();
        QTest::newRow("CD Structure") << "btnTree" << QKeySequence("Ctrl+T") << false << none << QString();
        // Needs tree mode, because outside it the same key does nothing, as
        // createDirectoryKeyOnlyInTreeMode checks.
        QTest::newRow("Create Directory")
            << "btnDir" << QKeySequence("Ctrl+Shift+N") << true << QStringList{"input"} << QString();
        // This window is not recorded among the harness's dialogs, so it is recognised by the
        // object name that CloseWhatOpens collects.
        QTest::newRow("Info") << "btnInfo" << QKeySequence("F1") << false << none << "frmInfo";
        QTest::newRow("About") << "btnAbout" << QKeySequence("Shift+F1") << false << QStringList{"information"}
                               << QString();
        QTest::newRow("Exit asks") << "btnClose" << QKeySequence("Ctrl+Q") << false << QStringList{"confirm"}
                                   << QString();
    }

    void shortcutRunsItsCommand()
    {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        QFETCH(bool, treeMode);
        QFETCH(QStringList, dialogs);
        QFETCH(QString, opens);
        auto h = open();
        if (treeMode)
            h->click("btnTree");
        QAction* a = h->w().action(action);
        QVERIFY(a);
        // Made after the optional switch to tree mode and before the key, so it counts only what
        // the key press triggers.
        QSignalSpy triggered(a, &QAction::triggered);
        // The list is a neutral place for the keys: an edit box may keep some of them for itself,
        // as capacityBoxKeepsCtrlLetters shows for Ctrl+S.
        h->w().softwareList()->setFocus();
        // Has to exist before the key is pressed, since press() may not return until the opened
        // window is closed.
        CloseWhatOpens closer;
        press(keys);
        // Retries while events are processed, because the timer may get to the window only after
        // press() has returned.
        if (!opens.isEmpty())
            QTRY_COMPARE(closer.opened, QStringList{opens});
        // Exactly one: zero would mean the key was not bound, was swallowed or was ambiguous, and
        // two that the command ran twice.
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(h->dialogs.kinds(), dialogs);
        // Exit went through the exit question; unanswered means No.
        if (action == QLatin1String("btnClose")) {
            QCOMPARE(h->dialogs.texts("confirm"), QStringList{"Are you sure to exit?"});
            QVERIFY(h->w().isVisible());
        }
    }

    // The View button's menu drops down from the keyboard too.
    void viewMenuFromTheKeyboard()
    {
        auto h = open();
        h->w().softwareList()->setFocus();
        CloseWhatOpens closer;
        // Unlike plain F3, which shows no menu with nothing selected, Shift+F3 drops the menu down
        // in the same state.
        press(QKeySequence("Shift+F3"));
        QTRY_COMPARE(closer.opened, QStringList{"popView"});
    }

    void exitKeyClosesOnYes()
    {
        auto h = open();
        // The answer must be queued before the key is pressed, since an unanswered question counts
        // as No and the window would stay open.
        h->dialogs.queueConfirm(true);
        press(QKeySequence("Ctrl+Q"));
        QVERIFY(!h->w().isVisible());
    }

    void createDirectoryKeyOnlyInTreeMode()
    {
        // A new window does not start in tree mode, so no switch is needed before the key is
        // tried.
        auto h = open();
        QSignalSpy triggered(h->w().action(QStringLiteral("btnDir")), &QAction::triggered);
        press(QKeySequence("Ctrl+Shift+N"));
        QCOMPARE(triggered.count(), 0);
        QVERIFY(h->dialogs.calls().isEmpty());
    }

    void tooltipShowsKeyStatusBarKeepsHint()
    {
        auto h = open();
        QLabel* panel = h->hintPanel();
        for (const Command& c : kMainCommands) {
            const QString name = QLatin1String(c.name);
            // Each command needs at least one key, because the tooltip check below takes the first
            // of the list.
            const QList<QKeySequence> keys = commandKeys(c);
            QAction* a = h->w().action(name);
            QVERIFY2(a, c.name);
            const QString hint = a->statusTip();
            QCOMPARE(hint, QLatin1String(c.hint));
            QCOMPARE(a->shortcuts(), keys);
            // The tooltip carries only the first key, in the platform's own notation: a hint "Save
            // All" with Ctrl+Shift+S first reads "Save All (Ctrl+Shift+S)" where keys are written
            // that way. The status tip stays the bare hint.
            QCOMPARE(a->toolTip(),
                     hint + QStringLiteral(" (") + keys.first().toString(QKeySequence::NativeText) + QLatin1Char(')'));
            QToolButton* b = buttonOf(h->w(), name);
            QVERIFY(b);
            QCOMPARE(b->toolTip(), a->toolTip());
            // A hidden button cannot be hovered, so only its texts are checked.
            if (!b->isVisible())
                continue;
            // Sent straight to the button, so the result does not depend on where the real mouse
            // pointer is.
            QEnterEvent enter(QPointF(2, 2), b->mapToGlobal(QPointF(2, 2)), b->mapToGlobal(QPointF(2, 2)));
            QCoreApplication::sendEvent(b, &enter);
            QCOMPARE(panel->text(), hint);
            // Ends the hover before the next button is entered, as a real pointer would.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(b, &leave);
        }
    }

    void capacityBoxKeepsCtrlLetters()
    {
        auto h = open();
        auto* capacity = h->w().findChild<TIntegerEdit*>(QStringLiteral("efCapacity"));
        QVERIFY(capacity);
        QSignalSpy save(h->w().action(QStringLiteral("btnSave")), &QAction::triggered);
        QSignalSpy info(h->w().action(QStringLiteral("btnInfo")), &QAction::triggered);
        capacity->setFocus();
        const QString before = capacity->text();
        // Ctrl+S in the box is a refused character, as before: a beep, no Save.
        press(QKeySequence("Ctrl+S"));
        QCOMPARE(save.count(), 0);
        // The single beep shows that the box itself received the key and refused it, rather than
        // the key being lost on the way.
        QCOMPARE(h->dialogs.kinds(), QStringList{"beep"});
        QCOMPARE(capacity->text(), before);
        // A key that types nothing still runs its command.
        CloseWhatOpens closer;
        // F1 opens a window, so the closer above must already be running when the key is sent.
        press(QKeySequence("F1"));
        QCOMPARE(info.count(), 1);
        QTRY_COMPARE(closer.opened, QStringList{"frmInfo"});
        // The Info window took the activation, and shortcuts work only in the active window, so it
        // has to be won back before the last key.
        h->w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h->w()));
        // Elsewhere Ctrl+S saves.
        h->w().findChild<QLineEdit*>(QStringLiteral("efFilter"))->setFocus();
        press(QKeySequence("Ctrl+S"));
        QCOMPARE(save.count(), 1);
    }

    void everyButtonReachedByTab()
    {
        auto h = open();
        // Gathered into a list so that one failure names all the buttons Tab cannot reach, not
        // just the first.
        QStringList missing;
        for (QToolBar* bar : h->w().findChildren<QToolBar*>()) {
            for (QAction* a : bar->actions()) {
                auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                // Requires a tool button behind every toolbar action; a separator has no such
                // widget and would fail here.
                QVERIFY(b);
                if (!(b->focusPolicy() & Qt::TabFocus))
                    missing << a->objectName();
            }
        }
        QCOMPARE(missing, QStringList{});

        // Tab from the filter box passes every visible button of the command bar and the picture.
        QSet<QString> reached;
        QWidget* start = h->w().findChild<QLineEdit*>(QStringLiteral("efFilter"));
        start->setFocus(Qt::TabFocusReason);
        // Stops when the focus comes round to the filter box or is lost. The limit of 60 ends the
        // loop if the focus gets stuck somewhere and does not return.
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            if (!f || f == start)
                break;
            reached.insert(f->objectName());
        }
        // Create Directory is left out, as it works only in tree mode and this window is not in it
        // yet. One sort button is checked by name here; the loop above covers the focus policy of
        // the rest.
        for (const char* name : {"btnAdd", "btnRemove", "btnView", "btnNew", "btnOpen", "btnSave", "btnSaveAll",
                                 "btnFind", "btnTree", "btnInfo", "btnAbout", "btnClose", "btnSortCodeAsc", "dbiPic"})
            QVERIFY2(reached.contains(QLatin1String(name)), name);

        // Space presses the focused button.
        QToolButton* tree = buttonOf(h->w(), QStringLiteral("btnTree"));
        tree->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(h->cds().viewMode(), ViewMode::Tree);
    }

    void enterOnPictureOpensFullScreenOnce()
    {
        auto h = open();
        int opened = 0;
        h->w().details()->setFullScreenHook([&opened](TfrmFullScreen& form) {
            // The zero timer fires once the form's event loop runs, so the full screen window is
            // closed again and the key press can return. With the form as context, the timer is
            // dropped if the form is gone first.
            ++opened;
            QTimer::singleShot(0, &form, &QDialog::reject);
        });
        h->selectSoftware({RowDOOM}); // the title with a picture
        QWidget* picture = h->w().findChild<QWidget*>(QStringLiteral("dbiPic"));
        QVERIFY(picture);
        QVERIFY(picture->focusPolicy() & Qt::TabFocus);
        picture->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picture, Qt::Key_Return);
        QCOMPARE(opened, 1);
        // Return and the keypad's Enter are different key codes, so each is tried. The counter
        // keeps running, which makes a second window from a single key visible.
        QTest::keyClick(picture, Qt::Key_Enter);
        QCOMPARE(opened, 2);
        // A double click opens one window too.
        QTest::mouseDClick(picture, Qt::LeftButton);
        QCOMPARE(opened, 3);
        QVERIFY(h->dialogs.calls().isEmpty());
    }

    void everyNamedControlHasAnAccessibleName()
    {
        auto h = open();
        QStringList unnamed;
        for (QWidget* w : h->w().findChildren<QWidget*>()) {
            // Qt gives its internal helper widgets names beginning with qt_, and those are skipped
            // along with unnamed widgets.
            const QString name = w->objectName();
            // Plain containers only lay out the controls.
            const QByteArray cls = w->metaObject()->className();
            // The class name is compared exactly, so a named control derived from QWidget or
            // QStackedWidget is still checked.
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || cls == "QWidget" || cls == "QStackedWidget")
                continue;
            if (accessibleName(w).isEmpty())
                unnamed << name;
        }
        QCOMPARE(unnamed, QStringList{});
    }

    void accessibleNames_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("filter hint") << "efFilter"
                                     << "Filter";
        QTest::newRow("capacity hint") << "efCapacity"
                                       << "Capacity";
        QTest::newRow("comments hint") << "memComments"
                                       << "Comments";
        QTest::newRow("software list caption") << "lvMain"
                                               << "Software List";
        QTest::newRow("category list caption") << "lvCateg"
                                               << "Category";
        QTest::newRow("command button hint") << "btnSaveAll"
                                             << "Save All";
        QTest::newRow("sort button hint") << "btnSortCodeDesc"
                                          << "Sort by Date Descendent";
        QTest::newRow("CD list") << "lvCD2"
                                 << "Designed CD 2";
        QTest::newRow("CD tree") << "tvCD3"
                                 << "Designed CD 3";
        QTest::newRow("picture") << "dbiPic"
                                 << "Picture";
        QTest::newRow("capacity bar") << "pbCapacity"
                                      << "Used space";
        // A label showing a value is read with its caption and figure together; with nothing on
        // the CD the whole 700 is free.
        QTest::newRow("free space with its figure") << "lblFree"
                                                    << "Free (Mb): 700";
    }

    void accessibleNames()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        auto h = open();
        QWidget* w = h->w().findChild<QWidget*>(control);
        QVERIFY2(w, qPrintable(control));
        QCOMPARE(accessibleName(w), name);
    }

    void yearReadWithItsCaption()
    {
        auto h = open();
        QWidget* year = h->w().findChild<QWidget*>(QStringLiteral("lblYear"));
        QCOMPARE(accessibleName(year), QStringLiteral("Year"));
        // The same widget is asked twice, so the name has to follow the selection rather than
        // being set once when the window is built.
        h->selectSoftware({RowDOOM});
        QCOMPARE(accessibleName(year), QStringLiteral("Year: 1993"));
    }

    void capacityDescription_data()
    {
        // Sizes are counted in ten-thousandths of the displayed Mb: 6750000 reads as 675, and
        // 3007500 as 300.75.
        QTest::addColumn<qint64>("used"); // -1: cannot be computed
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<char>("sep");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << qint64(0) << qint64(6750000) << '.' << "0 of 675 Mb used (0%), 675 Mb free";
        // The percentage is rounded to the nearest whole number: 3007500 of 6750000 is 44.56%,
        // shown as 45%. The separator replaces the decimal point in each figure.
        QTest::newRow("part used, comma")
            << qint64(3007500) << qint64(6750000) << ',' << "300,75 of 675 Mb used (45%), 374,25 Mb free";
        QTest::newRow("exactly full") << qint64(6750000) << qint64(6750000) << '.'
                                      << "675 of 675 Mb used (100%), 0 Mb free";
        // Past the capacity the text gives the excess instead of the free space: 7007500 less
        // 6750000 is 257500, or 25.75 Mb. The percentage may exceed 100.
        QTest::newRow("over") << qint64(7007500) << qint64(6750000) << '.'
                              << "700.75 of 675 Mb used (104%), over capacity by 25.75 Mb";
        // With a capacity of zero there is nothing to divide by, so the percentage is left out and
        // the whole used amount counts as excess.
        QTest::newRow("no capacity") << qint64(50000) << qint64(0) << '.' << "5 of 0 Mb used, over capacity by 5 Mb";
        QTest::newRow("unknown") << qint64(-1) << qint64(6750000) << '.' << "Used space unknown";
    }

    void capacityDescription()
    {
        QFETCH(qint64, used);
        QFETCH(qint64, capacity);
        QFETCH(char, sep);
        QFETCH(QString, expected);
        // The table cannot hold an empty optional in a qint64 column, so a negative number stands
        // for it and is turned back here.
        const std::optional<qint64> u = used < 0 ? std::nullopt : std::optional<qint64>(used);
        QCOMPARE(lorvo::capacityDescription(u, capacity, sep), expected);
    }

    void capacityBarSaysOverInWordsToo()
    {
        auto h = open();
        auto* bar = h->w().findChild<QProgressBar*>(QStringLiteral("pbCapacity"));
        QVERIFY(bar);
        h->add({RowDOOM});
        // 9.5 of 700 is 1.36%, which rounds to 1%.
        QCOMPARE(bar->accessibleDescription(), QStringLiteral("9.5 of 700 Mb used (1%), 690.5 Mb free"));
        QVERIFY(!bar->text().contains(QLatin1String("over")));
        // RowDoom is a different title from RowDOOM; the names differ only in case. Together they
        // take 709.5 of 700, or 101.36%, shown as 101%.
        h->add({RowDoom}); // 700 more
        QCOMPARE(bar->accessibleDescription(), QStringLiteral("709.5 of 700 Mb used (101%), over capacity by 9.5 Mb"));
        QVERIFY2(bar->text().endsWith(QLatin1String(" over")), qPrintable(bar->text()));
    }

    void windowIcon()
    {
        auto h = open();
        const QIcon icon = h->w().windowIcon();
        QVERIFY(!icon.isNull());
        const QList<QSize> sizes = icon.availableSizes();
        // Checks for these sizes among those the icon offers; further sizes do no harm.
        for (int s : {16, 32, 48, 256})
            QVERIFY2(sizes.contains(QSize(s, s)), qPrintable(QString::number(s)));
    }

    void filesNamedAtStartOpenIntoCDsInOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = dir.filePath(QStringLiteral("first.lrv"));
        // The upper-case extension checks that the test for saved CDs ignores case.
        const QString third = dir.filePath(QStringLiteral("third.LRV"));
        const QString notSaved = dir.filePath(QStringLiteral("notes.txt"));
        const QString wrong = dir.filePath(QStringLiteral("wrong.lrv"));
        const QString missing = dir.filePath(QStringLiteral("gone.lrv"));
        const QString fourth = dir.filePath(QStringLiteral("fourth.lrv"));
        const QString extra = dir.filePath(QStringLiteral("fifth.lrv"));
        {
            // Two saved CDs made by the program itself.
            MainWindowHarness maker(m_fx->folder());
            maker.add({RowDOOM});
            maker.dialogs.queueSaveFile(first);
            retype(maker.widgets().efLabel, QStringLiteral("FIRST"));
            maker.click("btnSave");
            // Goes onto the same CD as the first title, so the second file holds both titles under
            // another label.
            maker.add({RowAdobe});
            retype(maker.widgets().efLabel, QStringLiteral("THIRD"));
            maker.dialogs.queueSaveFile(third);
            // Makes the next Save ask for a file name again, so that it uses the queued third path
            // and leaves the first file as it was saved.
            maker.cds().forgetFileName(0);
            maker.click("btnSave");
            QVERIFY(QFile::exists(first) && QFile::exists(third));
        }
        // A copy keeps the label inside the file, which is why the third CD is expected to read
        // FIRST as well.
        QVERIFY(QFile::copy(first, fourth));
        // Both files hold the same plain text and differ in extension: notes.txt is turned away by
        // its name, while wrong.lrv is opened and fails on its content.
        for (const QString& path : {notSaved, wrong}) {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            QVERIFY(text.write("just some notes\r\n") > 0);
        }

        auto h = open();
        // The files are taken in order: first goes to CD 0, notes.txt beeps, wrong.lrv gives an
        // error, third goes to CD 1, gone.lrv gives an error, fourth goes to CD 2, and fifth.lrv
        // gives the last error.
        h->w().savedCDs()->openStartFiles({first, notSaved, wrong, third, missing, fourth, extra});
        // The first CD is the current one at the end, although the last file loaded went into the
        // third.
        QCOMPARE(h->current(), 0);
        QCOMPARE(h->cd(0).cdFileName, first);
        QCOMPARE(h->cd(0).cdLabel, QByteArray("FIRST"));
        QCOMPARE(h->rowIds(0), QStringList{"S30"});
        // A file that is passed over or fails to load uses up no CD.
        QCOMPARE(h->cd(1).cdFileName, third);
        QCOMPARE(h->cd(1).cdLabel, QByteArray("THIRD"));
        QCOMPARE(h->cd(2).cdFileName, fourth);
        QCOMPARE(h->cd(2).cdLabel, QByteArray("FIRST"));
        // A name without the saved-CD extension is passed over, as on a drop;
        // each failure says which file it is about.
        QCOMPARE(h->dialogs.kinds(), (QStringList{"beep", "error", "error", "error"}));
        const QList<lorvo::test::DialogCall> calls = h->dialogs.calls();
        QCOMPARE(calls[1].text, QStringLiteral("Wrong Format !!!"));
        QCOMPARE(calls[1].detail, QDir::toNativeSeparators(wrong));
        QVERIFY2(calls[2].text.contains(QLatin1String("gone.lrv")), qPrintable(calls[2].text));
        QVERIFY2(calls[3].text.contains(QDir::toNativeSeparators(extra)), qPrintable(calls[3].text));
        QVERIFY(!calls[3].text.contains(QLatin1String("notes.txt")));
        // The tab captions follow the labels.
        QCOMPARE(h->widgets().pageControl->tabText(1), QStringLiteral("THIRD"));
    }

    void missingFileNamedAtStartGivesItsMessage()
    {
        auto h = open();
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("gone.lrv"));
        h->w().savedCDs()->openStartFiles({missing});
        QCOMPARE(h->dialogs.kinds(), QStringList{"error"});
        QVERIFY2(h->dialogs.texts("error").first().contains(QLatin1String("gone.lrv")),
                 qPrintable(h->dialogs.texts("error").first()));
        // A failed load leaves the CD without a file name, so it is not tied to a file that does
        // not exist.
        QCOMPARE(h->cd(0).cdFileName, QString());
    }

    void saveProposesLabelAsFileName()
    {
        auto h = open();
        h->add({RowDOOM});
        retype(h->widgets().efLabel, QStringLiteral("GAMES/2024"));
        h->click("btnSave");
        // The slash cannot be part of a file name, so it becomes an underscore, and the saved-CD
        // extension is added to the label.
        QCOMPARE(h->dialogs.lastProposedName(), QStringLiteral("GAMES_2024.lrv"));
    }
};

// Supplies main() with a QApplication and runs the slots. The moc output is included after it
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestDesktopIntegration)
#include "tst_desktopintegration.moc"
