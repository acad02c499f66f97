// The Find window, opened from the real main window over a fixture catalogue.
#include "gui/common/titlelistview.h"
#include "gui/common/widgetstyle.h"
#include "gui/windows/findwindow.h"
#include "models/findresultsmodel.h"
#include "models/icons.h"
#include "models/titlerowsmime.h"
#include "tests/gui/main/mainwindowharness.h"
#include "tests/support/gui/typing.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QMimeData>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolButton>
#include <map>
#include <memory>

using namespace lorvo;
using lorvo::test::CatalogueFixture;
using lorvo::test::MainWindowHarness;

namespace {

// Software in file order: ABBA 700.0 (an album), Crab 9.5, ÉTUDE 10.0, alpha
// 12.3456. Melodies: two of ABBA, one of album 99 that does not exist, one of alpha.
void fillFindCatalogue(CatalogueFixture& fx)
{
    // Sizes are given in ten-thousandths of the shown unit: 7000000 reads as "700.0", 95000 as
    // "9.5" and 123456 as "12.3456".
    fx.addCategory(1, "Games").addCategory(2, "Albums", 2);
    // The literals are raw code page bytes. In "\xC9TUDE" the hex escape ends at T, which is no
    // hex digit, so the title begins with the single byte C9, shown as É. A title whose second
    // letter was A to F would be swallowed by the escape.
    fx.addSoftware(1, "ABBA", 7000000, "CD01", 2)
        .addSoftware(2, "Crab", 95000, "CD02", 1)
        .addSoftware(3, "\xC9TUDE", 100000, "CD03", 1)
        .addSoftware(4, "alpha", 123456, "cd04", 1);
    // The second argument is the ID of the album's software row, through which a melody gets its
    // CD name and album title. Melody 12 points at 99 on purpose, so both lookups come back empty
    // for it.
    fx.addMelody(10, 1, "Dancing Queen", 40000)
        .addMelody(11, 1, "Fabulous", 35000)
        .addMelody(12, 99, "Abandoned", 10000)
        .addMelody(13, 4, "Kebab song", 20000);
    QList<QByteArray> info = CatalogueFixture::defaultInfoLines();
    info[6] = "700";
    fx.setInfoLines(info);
    fx.appendRawBytes(QStringLiteral("NoPic.jpg"), test::encodeJpeg(test::solidImage(4, 4, Qt::gray)));
}

// Find windows have no parent, so they can't be reached as children of the main window and are
// picked out of the application's top-level widgets. That list includes hidden widgets, so an
// empty result means the windows are destroyed and not merely closed.
QList<TfrmFind*> findWindows()
{
    QList<TfrmFind*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<TfrmFind*>(w))
            out << f;
    }
    return out;
}

// The point is in viewport coordinates, so mouse events that use it must go to view->viewport()
// and not to the view itself.
QPoint rowCentre(QAbstractItemView* view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

// Builds the catalogue on disk first and then the main window over its folder. Each test makes its
// own, so windows, recorded dialogs and changed files don't carry over from one test to the next.
struct FindEnv {
    explicit FindEnv(char sep = '.')
    {
        fillFindCatalogue(fx);
        // A QVERIFY would only return from the constructor, and the test would run on with a null
        // harness. qFatal ends the process instead.
        if (!fx.write())
            qFatal("fixture not written");
        h = std::make_unique<MainWindowHarness>(fx.folder(), sep);
    }

    // A new Find window through the main window's Find command.
    TfrmFind* open() const
    {
        // The new window is recognised by comparing the lists before and after the click, as the
        // order of topLevelWidgets() says nothing about age and all Find windows share one object
        // name. If the click opens none, the result is null.
        const QList<TfrmFind*> before = findWindows();
        h->click("btnFind");
        for (TfrmFind* f : findWindows()) {
            if (!before.contains(f)) {
                // Clicks and geometry need a window that is really shown. A timeout only warns, so
                // the test then fails at its own check.
                if (!QTest::qWaitForWindowExposed(f))
                    qWarning("find window not exposed");
                return f;
            }
        }
        return nullptr;
    }

    // Declared before the harness so that it is destroyed after it: the main window goes while its
    // catalogue fixture still exists.
    CatalogueFixture fx;
    std::unique_ptr<MainWindowHarness> h;
};

// Looks up by type and object name together. The type matters, since a command such as "btnFind"
// names both a QAction and its QToolButton. Without a match the result is null.
template <typename T> T* child(const TfrmFind* f, const char* name)
{
    return f->findChild<T*>(QLatin1String(name));
}

// Reads the label and not the model, because the two may differ: after a change of type the list
// is empty while the label keeps the last count.
QString items(const TfrmFind* f)
{
    return child<QLabel>(f, "lblItems")->text();
}

// Types the text over what the title field holds and presses Enter.
void find(TfrmFind* f, const QString& text)
{
    // The old text is selected and deleted first, so an empty argument leaves an empty field and
    // Enter is pressed on that. Match mode and type are left as they are.
    QLineEdit* ef = child<QLineEdit>(f, "efTitle");
    ef->setFocus();
    ef->selectAll();
    QTest::keyClick(ef, Qt::Key_Backspace);
    // One character from U+0080 up sends the whole text through insert(). For example "ab" is
    // typed key by key, while "é" (U+00E9) is inserted. Empty text counts as ASCII and types
    // nothing.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    // The key simulation types ASCII only; other characters arrive as an input method would put them.
    if (ascii)
        QTest::keyClicks(ef, text);
    else
        ef->insert(text);
    QTest::keyClick(ef, Qt::Key_Return);
}

// Clicks the button as a user would. Clicking the item that is already checked leaves it checked,
// which typeChange uses to show that the results then stay.
void chooseType(TfrmFind* f, const char* item)
{
    QTest::mouseClick(child<QRadioButton>(f, item), Qt::LeftButton);
}

// Reads the display text of one column from the model, top row first. Going past the view lets
// tests check Album and Code while those columns are hidden.
QStringList column(const TfrmFind* f, int col)
{
    QStringList out;
    const QAbstractItemModel* m = f->resultsModel();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, col).data().toString();
    return out;
}

// The position of a title in this list is its row number, which tests pass on to rowCentre.
QStringList titles(const TfrmFind* f)
{
    return column(f, FindResultsModel::Title);
}

// Clicks the middle of the section, away from the edges where a press would resize it. A hidden
// section has no width to click, which is why sorting() calls the handler itself for the Code
// column.
void clickHeader(TfrmFind* f, int section)
{
    QHeaderView* header = f->resultsList()->header();
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2));
}

// Replaces the selection with whole rows, looked up by title in the order now shown. indexOf gives
// -1 for a title that isn't listed, so pass only titles the last search found. The indexes come
// from resultsModel(), so the list must show that model directly, without a proxy.
void selectTitles(TfrmFind* f, const QStringList& wanted)
{
    QItemSelectionModel* sel = f->resultsList()->selectionModel();
    sel->clearSelection();
    const QStringList shown = titles(f);
    for (const QString& t : wanted)
        sel->select(f->resultsModel()->index(int(shown.indexOf(t)), 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// An ID is a kind letter and a number, "S2" for software 2 and "M12" for melody 12, so equal
// numbers of both kinds stay apart.
QStringList rowIds(const std::vector<CDRow>& rows)
{
    QStringList out;
    for (const CDRow& r : rows)
        out << QString::fromLatin1(r.id);
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot of the same name, which then runs once per row.
class TestFindWindow : public QObject {
    Q_OBJECT

private slots:
    void startState()
    {
        FindEnv env;
        TfrmFind* f = env.open();
        QVERIFY(f);
        QCOMPARE(f->objectName(), QStringLiteral("frmFind"));
        QCOMPARE(f->windowTitle(), QStringLiteral("Find Software"));
        QVERIFY(f->isVisible());
        QVERIFY(!f->isModal());
        // A window of the application: not inside the main window, and it
        // never keeps the program running after the main window closed.
        QVERIFY(!f->parent());
        QVERIFY(!f->testAttribute(Qt::WA_QuitOnClose));

        QLineEdit* ef = child<QLineEdit>(f, "efTitle");
        QVERIFY(ef->text().isEmpty());
        QCOMPARE(ef->maxLength(), 70);
        QCOMPARE(ef->statusTip(), QStringLiteral("Title"));
        QVERIFY(child<QGroupBox>(f, "rgType"));
        QVERIFY(child<QRadioButton>(f, "rgTypeSoftware")->isChecked());
        QCOMPARE(child<QRadioButton>(f, "rgTypeMelody")->text(), QStringLiteral("Melody"));
        QCOMPARE(f->type(), TfrmFind::Software);
        // Each command must exist twice, as an action and as a tool button of the same name, and
        // give the same hint as status tip and tooltip.
        const struct {
            const char* name;
            const char* hint;
        } commands[] = {{"btnFind", "Find"}, {"btnAdd", "Add"}, {"btnMatch", "Match only from the start"}};
        for (const auto& c : commands) {
            auto* action = child<QAction>(f, c.name);
            QVERIFY2(action && child<QToolButton>(f, c.name), c.name);
            QCOMPARE(action->statusTip(), QLatin1String(c.hint));
            QCOMPARE(action->toolTip(), QLatin1String(c.hint));
        }
        QVERIFY(child<QAction>(f, "btnMatch")->isCheckable());
        QVERIFY(!child<QAction>(f, "btnMatch")->isChecked());
        QCOMPARE(items(f), QStringLiteral("0"));
        // The status bar shows the hint of the control under the mouse.
        auto* status = child<QStatusBar>(f, "StatusBar");
        QVERIFY(status);
        // The enter event is sent straight to the widget, so the check doesn't depend on where the
        // real mouse pointer is. It needs the same point in widget, window and screen coordinates.
        auto hover = [](QWidget* w) {
            const QPointF at(w->rect().center());
            QEnterEvent enter(at, w->mapTo(w->window(), at), w->mapToGlobal(at));
            QCoreApplication::sendEvent(w, &enter);
        };
        hover(ef);
        QCOMPARE(status->currentMessage(), QStringLiteral("Title"));
        hover(child<QToolButton>(f, "btnMatch"));
        QCOMPARE(status->currentMessage(), QStringLiteral("Match only from the start"));

        TitleListView* lv = f->resultsList();
        QCOMPARE(lv->objectName(), QStringLiteral("lvResult"));
        QCOMPARE(lv->model()->rowCount(), 0);
        QCOMPARE(lv->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(lv->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(lv->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Captions are read from the model for hidden columns too, so this also fixes the order of
        // the column enum.
        QStringList captions;
        for (int c = 0; c < FindResultsModel::ColumnCount; ++c)
            captions << lv->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{"Title", "Size", "CD Name", "Album", "Code"}));
        QCOMPARE(lv->header()->sectionSize(FindResultsModel::Size), 58);
        QCOMPARE(lv->header()->sectionSize(FindResultsModel::CDName), 80);
        QVERIFY(lv->isColumnHidden(FindResultsModel::Album));
        QVERIFY(lv->isColumnHidden(FindResultsModel::Code));
    }

    // Every Find command opens a new window; each lives until it is closed,
    // and none outlives the main window.
    void windowsComeAndGo()
    {
        // Held on the heap so that the main window can be destroyed in the middle of the test,
        // with the QPointers left to show what became of the Find windows.
        auto env = std::make_unique<FindEnv>();
        QPointer<TfrmFind> first = env->open();
        QPointer<TfrmFind> second = env->open();
        QVERIFY(first && second && first != second);
        // Only the first window searches. The second still counts 0, so results belong to a window
        // and not to the application.
        find(first, QStringLiteral("ab"));
        QCOMPARE(items(first), QStringLiteral("2"));
        QCOMPARE(items(second), QStringLiteral("0"));

        // Escape closes a window and destroys it with its results.
        second->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(second));
        QTest::keyClick(child<QLineEdit>(second, "efTitle"), Qt::Key_Escape);
        // Waits with a running event loop, since a window may be deleted only after its key event
        // has been handled.
        QTRY_VERIFY(!second);
        QVERIFY(first && first->isVisible());

        // No event loop runs between this and the next check, so the Find windows must be gone by
        // the time the main window is destroyed.
        env.reset();
        QVERIFY(!first);
        QVERIFY(findWindows().isEmpty());
    }

    // The found lists must be in the order of QStringList::sort(), because searches() sorts what
    // it gets before comparing.
    void searches_data()
    {
        QTest::addColumn<bool>("melodies");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<QStringList>("found");
        // ASCII letters match in either case: "ab" is at the start of ABBA and at the end of Crab.
        // The next row drops Crab, as there the match must be at the start.
        QTest::newRow("ab anywhere") << false << "ab" << false << QStringList{"ABBA", "Crab"};
        QTest::newRow("ab from the start") << false << "ab" << true << QStringList{"ABBA"};
        // Outside ASCII the case counts: é doesn't find ÉTUDE, while É in the next row does.
        QTest::newRow("e acute does not find E acute") << false << QString::fromUtf8("é") << false << QStringList{};
        QTest::newRow("E acute") << false << QString::fromUtf8("É") << true << QStringList{QString::fromUtf8("ÉTUDE")};
        QTest::newRow("no hit") << false << "xyz" << false << QStringList{};
        QTest::newRow("melodies ab anywhere")
            << true << "ab" << false << QStringList{"Abandoned", "Fabulous", "Kebab song"};
        QTest::newRow("melodies ab from the start") << true << "AB" << true << QStringList{"Abandoned"};
    }
    void searches()
    {
        QFETCH(bool, melodies);
        QFETCH(QString, text);
        QFETCH(bool, fromStart);
        QFETCH(QStringList, found);
        FindEnv env;
        TfrmFind* f = env.open();
        // Watches the model through all that follows and fails the test if its indexes, row counts
        // or signals contradict each other.
        QAbstractItemModelTester tester(f->resultsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The type is chosen before the search, because changing it empties the list.
        if (melodies)
            chooseType(f, "rgTypeMelody");
        if (fromStart)
            child<QToolButton>(f, "btnMatch")->click();
        // The tool button was clicked but the action is asked, which shows that the two share one
        // state.
        QCOMPARE(child<QAction>(f, "btnMatch")->isChecked(), fromStart);
        find(f, text);
        QStringList shown = titles(f);
        shown.sort();
        QCOMPARE(shown, found);
        QCOMPARE(items(f), QString::number(found.size()));
        // A search without hits is silent too: the "no hit" row comes through here with no beep or
        // box.
        QVERIFY(env.h->dialogs.calls().isEmpty());
    }

    // A character the code page lacks occurs in no title: typed or pasted it
    // is refused with the beep of a refused key, never searched as "?".
    void refusesCharactersOutsideTheCodePage_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("found");
        // The field stays empty, so the Enter that follows has nothing to search for and the count
        // stays 0.
        QTest::newRow("typed") << false << QStringLiteral(u"\u0142") << QString() << QStringList{};
        QTest::newRow("pasted, the rest kept")
            << true << QStringLiteral(u"a\u0142b") << QStringLiteral("ab") << QStringList{"ABBA", "Crab"};
    }
    void refusesCharactersOutsideTheCodePage()
    {
        QFETCH(bool, pasted);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QStringList, found);
        FindEnv env;
        // "What?" is bait. If the refused character were turned into "?", the search would find
        // this title. The catalogue is written again before the Find window opens.
        env.fx.addSoftware(5, "What?", 1000, "CD05", 1);
        QVERIFY(env.fx.write());
        TfrmFind* f = env.open();
        QLineEdit* ef = child<QLineEdit>(f, "efTitle");
        lorvo::test::typeOrPaste(ef, text, pasted);
        QCOMPARE(ef->text(), shown);
        // One beep and nothing else, also for the paste that is partly accepted.
        QCOMPARE(env.h->dialogs.kinds(), QStringList{"beep"});
        QTest::keyClick(ef, Qt::Key_Return);
        QStringList shownTitles = titles(f);
        shownTitles.sort();
        QCOMPARE(shownTitles, found);
        QCOMPARE(items(f), QString::number(found.size()));
    }

    // The Find button runs the same search as Enter; an empty text changes nothing.
    void findButtonAndEmptyText()
    {
        FindEnv env;
        TfrmFind* f = env.open();
        QTest::keyClicks(child<QLineEdit>(f, "efTitle"), QStringLiteral("ab"));
        child<QToolButton>(f, "btnFind")->click();
        QCOMPARE(items(f), QStringLiteral("2"));
        // The spy starts after the first search, so it counts only resets caused by the two empty
        // ones, by Enter and by the button.
        QSignalSpy resets(f->resultsModel(), &QAbstractItemModel::modelReset);
        find(f, QString());
        child<QToolButton>(f, "btnFind")->click();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(f->resultsModel()->rowCount(), 2);
        QCOMPARE(items(f), QStringLiteral("2"));
        // Blanks are part of the text.
        find(f, QStringLiteral("ab "));
        // "Crab" ends in "ab" without a blank after it. Were the text trimmed, the count would be
        // 2 again.
        QCOMPARE(items(f), QStringLiteral("0"));
    }

    void rowsOfBothKinds_data()
    {
        QTest::addColumn<char>("sep");
        QTest::newRow("point") << '.';
        QTest::newRow("comma") << ',';
    }
    void rowsOfBothKinds()
    {
        QFETCH(char, sep);
        // Expected sizes are built with the separator under test, so 7000000 must read "700.0" or
        // "700,0".
        const QString s = QString(QLatin1Char(sep));
        FindEnv env(sep);
        TfrmFind* f = env.open();
        find(f, QStringLiteral("ABBA"));
        QCOMPARE(column(f, FindResultsModel::Size), QStringList{"700" + s + "0"});
        QCOMPARE(column(f, FindResultsModel::CDName), QStringList{"CD01"});
        QCOMPARE(column(f, FindResultsModel::Album), QStringList{""});
        QCOMPARE(column(f, FindResultsModel::Code), QStringList{"S1"});

        chooseType(f, "rgTypeMelody");
        child<QToolButton>(f, "btnMatch")->click();
        find(f, QStringLiteral("a"));
        // Four melodies contain an "a", but only this one starts with it. The match button stays
        // down, and the later search for "kebab" still works because Kebab song starts with that
        // word.
        QCOMPARE(titles(f), QStringList{"Abandoned"});
        // Album 99 does not exist: no CD name and no album, the ID all the same.
        QCOMPARE(column(f, FindResultsModel::CDName), QStringList{""});
        QCOMPARE(column(f, FindResultsModel::Album), QStringList{""});
        QCOMPARE(column(f, FindResultsModel::Code), QStringList{"M12"});
        QCOMPARE(column(f, FindResultsModel::Size), QStringList{"1" + s + "0"});
        find(f, QStringLiteral("kebab"));
        QCOMPARE(column(f, FindResultsModel::CDName), QStringList{"cd04"});
        QCOMPARE(column(f, FindResultsModel::Album), QStringList{"alpha"});
        QCOMPARE(column(f, FindResultsModel::Size), QStringList{"2" + s + "0"});
        // Melody rows carry the melody icon, software rows the software icon.
        auto iconImage = [](const QVariant& icon) { return icon.value<QIcon>().pixmap(16, 16).toImage(); };
        const QVariant shown = f->resultsModel()->index(0, 0).data(Qt::DecorationRole);
        QCOMPARE(iconImage(shown), imageListIcon(15).pixmap(16, 16).toImage());
        // Guards the line above: if icons 14 and 15 looked alike, equality with 15 would prove
        // nothing.
        QVERIFY(iconImage(shown) != imageListIcon(14).pixmap(16, 16).toImage());
        // A row has no tooltip of its own: hovering it never shows another title.
        const QAbstractItemModel* model = f->resultsModel();
        for (int c = 0; c < model->columnCount(); ++c)
            QVERIFY(!model->index(0, c).data(Qt::ToolTipRole).isValid());
    }

    void typeChange()
    {
        FindEnv env;
        TfrmFind* f = env.open();
        TitleListView* lv = f->resultsList();
        find(f, QStringLiteral("a"));
        // ABBA, Crab and alpha contain an "a", ÉTUDE doesn't. All four melodies do, hence the 4
        // further down.
        QCOMPARE(items(f), QStringLiteral("3"));
        chooseType(f, "rgTypeMelody");
        QCOMPARE(f->type(), TfrmFind::Melody);
        QCOMPARE(lv->model()->rowCount(), 0);
        QVERIFY(!lv->isColumnHidden(FindResultsModel::Album));
        QCOMPARE(lv->header()->sectionSize(FindResultsModel::Album), 150);
        QVERIFY(lv->isColumnHidden(FindResultsModel::Code));
        // The count stays until the next search.
        QCOMPARE(items(f), QStringLiteral("3"));
        find(f, QStringLiteral("a"));
        QCOMPARE(items(f), QStringLiteral("4"));

        // A click on the chosen item is no change.
        chooseType(f, "rgTypeMelody");
        // The four rows are still there, so the list is emptied by a change of type and not by the
        // click as such.
        QCOMPARE(lv->model()->rowCount(), 4);
        chooseType(f, "rgTypeSoftware");
        QCOMPARE(lv->model()->rowCount(), 0);
        QVERIFY(lv->isColumnHidden(FindResultsModel::Album));
        QCOMPARE(items(f), QStringLiteral("4"));
    }

    // The list stands in the order of the header clicked last, also after a
    // new search; the selection follows its rows.
    void sorting()
    {
        FindEnv env;
        TfrmFind* f = env.open();
        find(f, QStringLiteral("a"));
        selectTitles(f, {"alpha"});
        clickHeader(f, FindResultsModel::Size);
        // Sizes compare as numbers: 9.5, 12.3456, 700. As text, "12.3456" would come first and
        // "9.5" last.
        QCOMPARE(titles(f), (QStringList{"Crab", "alpha", "ABBA"}));
        // alpha was selected before the sort and has since moved to another row. The selection
        // must move with it.
        QCOMPARE(rowIds(f->selectedTitles()), QStringList{"S4"});
        // Clicking again keeps the order.
        clickHeader(f, FindResultsModel::Size);
        QCOMPARE(titles(f), (QStringList{"Crab", "alpha", "ABBA"}));
        find(f, QStringLiteral("ab"));
        // File order would be ABBA, Crab. The new result comes out by size, so the chosen order
        // outlives the search.
        QCOMPARE(titles(f), (QStringList{"Crab", "ABBA"}));
        find(f, QStringLiteral("a"));
        QCOMPARE(titles(f), (QStringList{"Crab", "alpha", "ABBA"}));

        clickHeader(f, FindResultsModel::Title);
        // Titles compare with case: capitals come before small letters, so alpha stands after
        // Crab.
        QCOMPARE(titles(f), (QStringList{"ABBA", "Crab", "alpha"}));
        clickHeader(f, FindResultsModel::CDName);
        QCOMPARE(column(f, FindResultsModel::CDName), (QStringList{"CD01", "CD02", "cd04"}));
        // The hidden Code column sorts again by what is in force.
        f->lvResultColumnClick(FindResultsModel::Code);
        QCOMPARE(column(f, FindResultsModel::CDName), (QStringList{"CD01", "CD02", "cd04"}));

        // Album, with the melodies: no album first, equal albums in file order.
        chooseType(f, "rgTypeMelody");
        find(f, QStringLiteral("a"));
        // Still the CD name: neither the click for Code, nor the change of type, nor the new
        // search has replaced it.
        QCOMPARE(f->resultsModel()->comparison(), ResultComparison::CDName);
        clickHeader(f, FindResultsModel::Album);
        // Abandoned has no album and comes first. Dancing Queen and Fabulous share ABBA and keep
        // their file order, 10 before 11. Kebab song follows with alpha.
        QCOMPARE(titles(f), (QStringList{"Abandoned", "Dancing Queen", "Fabulous", "Kebab song"}));
        QCOMPARE(column(f, FindResultsModel::Album), (QStringList{"", "ABBA", "ABBA", "alpha"}));
        find(f, QStringLiteral("n"));
        // In the file Dancing Queen stands before Abandoned, so this order can only come from the
        // album sort still in force.
        QCOMPARE(titles(f), (QStringList{"Abandoned", "Dancing Queen", "Kebab song"}));
    }

    // Add by button, double click and Enter: the selected rows in list order,
    // each with its ID, size text, CD name and icon.
    void addsToCurrentCD()
    {
        FindEnv env;
        MainWindowHarness& h = *env.h;
        TfrmFind* f = env.open();
        // The signal tells how often the free space was worked out anew. Two rows added by one
        // command must give one refresh and not two.
        QSignalSpy refreshed(h.window->cdSet(), &CDSetWidget::freeSpaceRefreshed);
        find(f, QStringLiteral("a"));
        clickHeader(f, FindResultsModel::Size);
        selectTitles(f, {"ABBA", "Crab"});
        child<QToolButton>(f, "btnAdd")->click();
        QCOMPARE(h.rowIds(0), (QStringList{"S1", "S2"}));
        QCOMPARE(refreshed.count(), 1);
        // 700 - (700.0 + 9.5) = -9.5. Going over the capacity is allowed and shown as a negative
        // number, without a dialog.
        QCOMPARE(h.freeText(), QStringLiteral("-9.5"));
        // The references taken from rows in this test are used only until the next add, which may
        // move the rows in memory.
        const CDRow& abba = h.cd(0).rows[size_t(FindRowByID(h.cd(0).rows, "S1"))];
        QCOMPARE(abba.sizeText, QByteArray("700.0"));
        QCOMPARE(abba.cdName, QByteArray("CD01"));
        QCOMPARE(abba.image(), 14);

        chooseType(f, "rgTypeMelody");
        find(f, QStringLiteral("a"));
        TitleListView* lv = f->resultsList();
        const int abandoned = int(titles(f).indexOf("Abandoned"));
        QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, rowCentre(lv, abandoned));
        QVERIFY(h.rowIds(0).contains("M12"));
        const CDRow& melody = h.cd(0).rows[size_t(FindRowByID(h.cd(0).rows, "M12"))];
        // Album 99 doesn't exist, so the row is added with an empty CD name and isn't refused.
        QCOMPARE(melody.cdName, QByteArray());
        QCOMPARE(melody.image(), 15);
        // The icon is kept in the CD's tree as well as in its row, and both must agree.
        QCOMPARE(h.cd(0).tree.FindNodeByID("M12")->image(), 15);

        const int fabulous = int(titles(f).indexOf("Fabulous"));
        // A single click only selects the row; it is the Enter after it that adds.
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, rowCentre(lv, fabulous));
        QTest::keyClick(lv, Qt::Key_Return);
        const CDRow& fab = h.cd(0).rows[size_t(FindRowByID(h.cd(0).rows, "M11"))];
        QCOMPARE(fab.cdName, QByteArray("CD01"));
        QVERIFY(h.dialogs.calls().isEmpty());
    }

    void duplicateAndEmptyAdds()
    {
        FindEnv env;
        MainWindowHarness& h = *env.h;
        TfrmFind* f = env.open();
        find(f, QStringLiteral("crab"));
        selectTitles(f, {"Crab"});
        f->btnAddClick();
        // Made after the first, successful add, so the single refresh expected below belongs to
        // the refused duplicate.
        QSignalSpy refreshed(h.window->cdSet(), &CDSetWidget::freeSpaceRefreshed);
        f->btnAddClick();
        QCOMPARE(h.dialogs.kinds(), (QStringList{"beep", "error"}));
        // The text is compared exactly, with its two blanks before "exists".
        QCOMPARE(h.dialogs.texts("error"), QStringList{"\"Crab\" already  exists !!!"});
        QCOMPARE(h.rowIds(0), QStringList{"S2"});
        QCOMPARE(refreshed.count(), 1);

        // The recorded dialogs are dropped, so that the check at the end sees only what the empty
        // adds cause.
        h.dialogs.clear();
        f->resultsList()->selectionModel()->clearSelection();
        child<QToolButton>(f, "btnAdd")->click();
        // The point lies 3 pixels above the lower edge, well below the only row, so the double
        // click hits no item and must add nothing.
        QTest::mouseDClick(f->resultsList()->viewport(), Qt::LeftButton, {},
                           QPoint(5, f->resultsList()->viewport()->height() - 3));
        QCOMPARE(refreshed.count(), 1);
        QVERIFY(h.dialogs.calls().isEmpty());
        QCOMPARE(h.rowIds(0), QStringList{"S2"});
    }

    // A second and a third window open one step down and right of the one
    // before, not on top of it; the first is centred.
    void laterWindowsCascade()
    {
        FindEnv env;
        TfrmFind* first = env.open();
        TfrmFind* second = env.open();
        TfrmFind* third = env.open();
        QVERIFY(first && second && third);
        // Frame geometry is used throughout, so title bar and borders count in the centring and in
        // the step of 24 pixels.
        const QRect available = first->screen()->availableGeometry();
        QCOMPARE(first->frameGeometry().center(), available.center());
        QCOMPARE(second->frameGeometry().topLeft(), first->frameGeometry().topLeft() + QPoint(24, 24));
        QCOMPARE(third->frameGeometry().topLeft(), second->frameGeometry().topLeft() + QPoint(24, 24));
        // Once the others are closed, a new one is centred again.
        for (TfrmFind* f : {first, second, third})
            f->close();
        TfrmFind* again = env.open();
        QCOMPARE(again->frameGeometry().center(), available.center());
        again->close();
    }

    // The new window goes 24 pixels right and down of the previous one if its whole size still
    // fits the available area there, and otherwise to the top left corner of that area.
    void cascadedPosition_data()
    {
        QTest::addColumn<QRect>("previous");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1000, 800);
        QTest::newRow("one step") << QRect(100, 100, 560, 400) << QSize(560, 400) << screen << QPoint(124, 124);
        // 416 + 24 + 560 = 1000 and 376 + 24 + 400 = 800: touching both edges still counts as
        // fitting. The next two rows are one pixel further, 801 and 1001, and go back to the
        // corner.
        QTest::newRow("fits exactly") << QRect(416, 376, 560, 400) << QSize(560, 400) << screen << QPoint(440, 400);
        QTest::newRow("bottom edge") << QRect(100, 377, 560, 400) << QSize(560, 400) << screen << QPoint(0, 0);
        QTest::newRow("right edge") << QRect(417, 100, 560, 400) << QSize(560, 400) << screen << QPoint(0, 0);
        QTest::newRow("second screen, panel on top")
            << QRect(1100, 40, 560, 400) << QSize(560, 400) << QRect(1000, 30, 800, 600) << QPoint(1124, 64);
        // 1230 + 24 + 560 = 1814 is past the right edge at 1000 + 800 = 1800. The corner is that
        // of the available area, (1000, 30), not the origin of the desktop.
        QTest::newRow("second screen, back to its corner")
            << QRect(1230, 40, 560, 400) << QSize(560, 400) << QRect(1000, 30, 800, 600) << QPoint(1000, 30);
        QTest::newRow("larger than the screen") << QRect(0, 0, 560, 400) << QSize(1200, 900) << screen << QPoint(0, 0);
    }

    void cascadedPosition()
    {
        QFETCH(QRect, previous);
        QFETCH(QSize, size);
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        // Qualified because the test slot of the same name hides the free function inside this
        // class.
        QCOMPARE(lorvo::cascadedPosition(previous, size, available), expected);
    }

    // Two windows: each adds and drags its own selection, to whichever CD is
    // current at the time.
    void twoWindowsOwnSelections()
    {
        FindEnv env;
        MainWindowHarness& h = *env.h;
        TfrmFind* older = env.open();
        TfrmFind* newer = env.open();
        find(older, QStringLiteral("ab"));
        selectTitles(older, {"Crab"});
        chooseType(newer, "rgTypeMelody");
        find(newer, QStringLiteral("ab"));
        selectTitles(newer, {"Abandoned", "Kebab song"});

        // Each window drags its own selection under the name "lvResult".
        std::map<TfrmFind*, std::unique_ptr<QMimeData>> drags;
        for (TfrmFind* f : {older, newer}) {
            TitleListView* lv = f->resultsList();
            // Stands in for the real drag, which would run its own loop until a drop. The runner
            // takes over the mime data, so it goes straight into a unique_ptr.
            lv->setDragRunner([&drags, f](QMimeData* mime, Qt::DropActions, Qt::DropAction) { drags[f].reset(mime); });
            // Read before the mouse is pressed, because the release further down reduces the
            // selection to the pressed row.
            const QStringList selected = rowIds(f->selectedTitles());
            // The pressed row is one of the selected ones. Pressing a row outside the selection
            // would select that row alone and the drag would carry only it.
            const int pressed = int(titles(f).indexOf(f == older ? "Crab" : "Kebab song"));
            const QPoint at = rowCentre(lv, pressed);
            QTest::mousePress(lv->viewport(), Qt::LeftButton, {}, at);
            // The move is built by hand so that it reports the left button as held. Without that
            // it would be plain hovering and start no drag.
            QMouseEvent move(QEvent::MouseMove, at + QPoint(0, 5), lv->viewport()->mapToGlobal(at + QPoint(0, 5)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(lv->viewport(), &move);
            QTest::mouseRelease(lv->viewport(), Qt::LeftButton, {}, at + QPoint(0, 5));
            QVERIFY(drags[f]);
            const std::optional<TitleRows> payload = unpackTitleRows(drags[f].get());
            QVERIFY(payload);
            // Marks the rows as coming from the catalogue and not from another CD in the window.
            QCOMPARE(payload->sourceCD, kFromCatalogue);
            QCOMPARE(rowIds(payload->rows), selected);
        }
        QCOMPARE(rowIds(older->selectedTitles()), QStringList{"S2"});
        // The release without a drag leaves the pressed row alone selected.
        selectTitles(newer, {"Abandoned", "Kebab song"});
        QCOMPARE(rowIds(newer->selectedTitles()), (QStringList{"M12", "M13"}));

        // By button, to whichever CD is current.
        older->btnAddClick();
        h.clickTab(1);
        newer->btnAddClick();
        // Crab is already on the first CD, yet this add to the second raises no error: duplicates
        // are looked for within one CD.
        older->btnAddClick();
        QCOMPARE(h.rowIds(0), QStringList{"S2"});
        auto sorted = [](QStringList l) {
            l.sort();
            return l;
        };
        QCOMPARE(sorted(h.rowIds(1)), (QStringList{"M12", "M13", "S2"}));

        // Dropped on the third CD, each drag adds what its window had selected.
        h.clickTab(2);
        QTreeView* target = h.list(2);
        // The drags are dropped in the reverse of the order they were made. Each must still carry
        // its own window's rows, whatever has been selected or added since.
        QVERIFY(MainWindowHarness::sendDrop(target, target->viewport()->rect().center(), drags[newer].get()));
        // Retried with the event loop running, as the drop may be carried out only after sendDrop
        // has returned.
        QTRY_COMPARE(sorted(h.rowIds(2)), (QStringList{"M12", "M13"}));
        QVERIFY(MainWindowHarness::sendDrop(target, target->viewport()->rect().center(), drags[older].get()));
        QTRY_COMPARE(sorted(h.rowIds(2)), (QStringList{"M12", "M13", "S2"}));
        QVERIFY(h.dialogs.calls().isEmpty());
    }

    // A catalogue file that goes while the window is open: its error box, the
    // count kept, and the window goes on working.
    void missingFileWhileOpen_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<bool>("melodies");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("Main.scl, software") << QString(kMainFile) << false << QStringList{};
        QTest::newRow("Melody.scl, melodies") << QString(kMelodyFile) << true << QStringList{};
        // The melodies read before the album lookup failed stay, without album data.
        QTest::newRow("Main.scl, melody albums")
            << QString(kMainFile) << true << QStringList{"Abandoned", "Fabulous", "Kebab song"};
    }
    void missingFileWhileOpen()
    {
        QFETCH(QString, removed);
        QFETCH(bool, melodies);
        QFETCH(QStringList, kept);
        FindEnv env;
        TfrmFind* f = env.open();
        if (melodies)
            chooseType(f, "rgTypeMelody");
        find(f, QStringLiteral("a"));
        // 3 for software and 4 for melodies. It must not be 0, or the later check that the count
        // is kept would prove nothing.
        const QString before = items(f);
        QVERIFY(before != QStringLiteral("0"));

        // Renamed and not deleted, so that the file can be put back for the last part of the test.
        QVERIFY(QFile::rename(env.fx.path(removed), env.fx.path(removed) + ".away"));
        find(f, QStringLiteral("ab"));
        QCOMPARE(env.h->dialogs.kinds(), QStringList{"error"});
        QVERIFY2(env.h->dialogs.texts("error").constFirst().contains(env.fx.path(removed)),
                 qPrintable(env.h->dialogs.texts("error").constFirst()));
        // The label and the list part ways here: with Main.scl gone the melody search leaves three
        // rows while the label still says 4.
        QCOMPARE(items(f), before);
        QStringList shown = titles(f);
        shown.sort();
        QCOMPARE(shown, kept);
        // The kept melodies must all have a blank CD name and album. Where no rows are kept, both
        // sides are empty lists.
        for (int col : {int(FindResultsModel::CDName), int(FindResultsModel::Album)})
            QCOMPARE(column(f, col), QStringList(kept.size(), QString()));
        QVERIFY(f->isVisible());

        QVERIFY(QFile::rename(env.fx.path(removed) + ".away", env.fx.path(removed)));
        find(f, QStringLiteral("ab"));
        // The count is written again by the first search that succeeds, giving 2 for software and
        // 3 for melodies.
        QCOMPARE(items(f), QString::number(f->resultsModel()->rowCount()));
        QVERIFY(f->resultsModel()->rowCount() > 0);
        // Still the one error from before, so the search after the file came back raised nothing
        // new.
        QCOMPARE(env.h->dialogs.calls().size(), 1);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestFindWindow)
#include "tst_findwindow.moc"
