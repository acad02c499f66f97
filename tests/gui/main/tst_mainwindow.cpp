// The main window and its catalogue browser, driven headless over a fixture catalogue.
#include "core/catalogue/scancounter.h"
#include "core/text/codec.h"
#include "core/text/ordering.h"
#include "core/text/scanthreads.h"
#include "gui/cds/integeredit.h"
#include "gui/common/griddelegate.h"
#include "gui/common/titlelistview.h"
#include "gui/common/widgetstyle.h"
#include "gui/main/mainwindow.h"
#include "models/softwarelistmodel.h"
#include "models/titlerowsmime.h"
#include "tests/support/core/fixture.h"
#include "tests/support/gui/cdsetharness.h"
#include "tests/support/gui/scripteddialogs.h"
#include "tests/support/gui/testjpeg.h"
#include "tests/support/gui/typing.h"
#include "version/version.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <memory>

using namespace lorvo;
using lorvo::test::CatalogueFixture;
using lorvo::test::ScriptedDialogs;

namespace {

// Counts the commands that later subsystems fill in.
class ProbeWindow : public TfrmMain {
public:
    using TfrmMain::TfrmMain;
    // Counts how often the add command runs. Return, Enter, a double click and the Add button all
    // lead to it, so a test sees from this number whether one gesture ran it exactly once.
    int adds = 0;
    int views = 0;
    // Holds the selection of the latest add only; each further add overwrites it. It is copied
    // while the command runs, so it shows what was selected at that moment.
    std::vector<CDRow> addedRows;
    void addSelectedTitles() override
    {
        // The base version is not called, so a test can press the key or button without anything
        // being put on a CD.
        ++adds;
        addedRows = selectedSoftwareTitles();
    }
    void btnViewClick() override { ++views; }
};

// Category 1 holds five titles in this file order; one title of the same
// category id is missing from Category.scl's first category.
void fillCatalogue(CatalogueFixture& fx)
{
    // The third argument is the category's type: deselectingCategoryEmptiesList reads back Type 2
    // for "Albums". "Tools" gets no titles at all, which makes it a category whose list is empty.
    fx.addCategory(1, "Games").addCategory(2, "Albums", 2).addCategory(3, "Tools");
    // The ids, sizes and CD names are out of step with each other, so that the size, CD name and
    // code orders all differ from one another. Sizes count ten-thousandths of the unit shown:
    // 95000 is listed as 9.5 and 123456 as 12.3456. "cd04" is in small letters to separate byte
    // order from alphabetical order. DOGMA belongs to category 9, which no category line declares,
    // so it must never be listed.
    fx.addSoftware(30, "DOOM", 95000, "CD01", 1)
        .addSoftware(10, "ADOBE DOCS", 100000, "CD02", 1)
        .addSoftware(20, "Doom", 7000000, "CD03", 1)
        .addSoftware(60, "DOGMA", 5000, "CD09", 9)
        .addSoftware(40, "alpha", 123456, "cd04", 1)
        .addSoftware(5, "ZETA", 5000, "CD05", 1)
        .addSoftware(50, "Album One", 20000, "AL01", 2);
    QList<QByteArray> info = CatalogueFixture::defaultInfoLines();
    // The seventh line is the default capacity. The start-up tests expect this 700 in efCapacity,
    // in lblFree and from defaultCapacity().
    info[6] = "700";
    fx.setInfoLines(info);
    fx.appendRawBytes(QStringLiteral("NoPic.jpg"), test::encodeJpeg(test::solidImage(4, 4, Qt::gray)));
}

// Reads the display text of one column from the top row down, straight from the model. The result
// therefore reflects the current category, filter and sort order, and includes columns the view
// hides.
QStringList column(const TfrmMain& w, int col)
{
    QStringList out;
    const QAbstractItemModel* m = w.softwareModel();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, col).data().toString();
    return out;
}

QStringList titles(const TfrmMain& w)
{
    return column(w, SoftwareListModel::Title);
}

// Finds a control by object name and type at any depth. The result is null when either does not
// match, and most callers use it unchecked, so renaming a control in the window crashes those
// tests rather than failing a comparison.
template <typename T> T* child(const QWidget& w, const char* name)
{
    return w.findChild<T*>(QLatin1String(name));
}

// A command's action and its tool button carry the same object name. Asking for the QToolButton
// type picks the widget, while TfrmMain::action() returns the action.
QToolButton* button(const QWidget& w, const char* name)
{
    return w.findChild<QToolButton*>(QLatin1String(name));
}

// Clicks the middle of a section, away from its edges, where a press would start resizing the
// column instead of sorting. The position is relative to the header's viewport, so the click has
// to go there too.
void clickHeader(TfrmMain& w, int section)
{
    QHeaderView* h = w.softwareList()->header();
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

// The point is in viewport coordinates, so mouse events that use it must be sent to
// view->viewport() and not to the view itself.
QPoint rowCentre(QAbstractItemView* view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

} // namespace

// Qt Test runs each private slot as a test, and runs it once for each row of the slot of the same
// name ending in _data. A test normally adjusts the fixture, opens a window, acts on its controls,
// and then compares the model, the labels and the list of dialogs raised.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // Replaced by init() before every test row. The windows read from its folder, and being locals
    // of the tests they are gone before the next fixture takes over.
    std::unique_ptr<CatalogueFixture> m_fx;
    // Shared by all tests and passed to every window, which raises its dialogs through it. It
    // records what was raised and gives the queued answers, so no real message box blocks the run.
    ScriptedDialogs m_dialogs;

    // Builds the window on the fixture's folder with a fixed date, so results do not depend on the
    // day of the run, and with the given decimal separator. Changes to the fixture must be written
    // before this call, because the catalogue is read at start-up.
    std::unique_ptr<ProbeWindow> open(char sep = '.')
    {
        auto w = std::make_unique<ProbeWindow>(
            m_fx->folder(), m_dialogs, [] { return QDate(2024, 5, 1); }, nullptr, sep);
        w->show();
        // QVERIFY expands to a bare return and cannot be used in a function that returns a value,
        // so a window that fails to appear is only reported as a warning.
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("window not exposed");
        return w;
    }

private slots:
    void init()
    {
        // Without this, dialogs recorded by an earlier row would still be counted by the kinds()
        // checks of the next one.
        m_dialogs.clear();
        m_fx = std::make_unique<CatalogueFixture>();
        fillCatalogue(*m_fx);
        // The files are on disk from here on. A test that changes m_fx afterwards has to call
        // write() again before it opens a window.
        QVERIFY(m_fx->write());
    }

    void startupState_data()
    {
        // The same catalogue is listed with either decimal separator. At least one decimal always
        // stays: 100000 becomes "10.0" or "10,0", while 123456 keeps all four.
        QTest::addColumn<char>("sep");
        QTest::addColumn<QStringList>("sizes");
        QTest::newRow("point") << '.' << QStringList{"9.5", "10.0", "700.0", "12.3456", "0.5"};
        QTest::newRow("comma") << ',' << QStringList{"9,5", "10,0", "700,0", "12,3456", "0,5"};
    }
    void startupState()
    {
        QFETCH(char, sep);
        QFETCH(QStringList, sizes);
        auto w = open(sep);
        // An empty list of kinds means that start-up raised no dialog of any sort, neither an
        // error nor a beep.
        QCOMPARE(m_dialogs.kinds(), QStringList());
        QCOMPARE(w->windowTitle(), QStringLiteral("Lorvo Client"));

        auto* pages = child<QTabWidget>(*w, "PageControl");
        QCOMPARE(pages->count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(pages->tabText(i), QStringLiteral("Untitled%1").arg(i + 1));
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(child<QLineEdit>(*w, "efLabel")->text(), QStringLiteral("Untitled1"));
        QCOMPARE(child<QLineEdit>(*w, "efClient")->text(), QStringLiteral("No Name"));
        QCOMPARE(child<TIntegerEdit>(*w, "efCapacity")->text(), QStringLiteral("700"));
        // Nothing has been put on the CD yet, so the free space equals the whole capacity.
        QCOMPARE(child<QLabel>(*w, "lblFree")->text(), QStringLiteral("700"));
        QCOMPARE(w->defaultCapacity(), 700);

        // The first category is chosen and its titles are listed in file order.
        QCOMPARE(w->selectedCategory()->Id, 1);
        QCOMPARE(w->categoryList()->toolTip(), QStringLiteral("Games"));
        QCOMPARE(titles(*w), (QStringList{"DOOM", "ADOBE DOCS", "Doom", "alpha", "ZETA"}));
        QCOMPARE(column(*w, SoftwareListModel::Size), sizes);
        QCOMPARE(column(*w, SoftwareListModel::CDName), (QStringList{"CD01", "CD02", "CD03", "cd04", "CD05"}));
        QCOMPARE(column(*w, SoftwareListModel::Code), (QStringList{"30", "10", "20", "40", "5"}));
        // The code column stays in the model, where the two sort-by-code commands and these tests
        // can read it; only the view hides it.
        QVERIFY(w->softwareList()->isColumnHidden(SoftwareListModel::Code));

        QVERIFY(w->action("btnMatch")->isChecked());
        QVERIFY(!w->action("btnTree")->isChecked());
        QVERIFY(!w->action("btnDir")->isVisible());
        // Only the first page can be tested with isVisible(), because widgets on the tab pages
        // behind it are hidden whatever their mode. For all three pages the loop below asks each
        // stack which widget is current instead.
        QVERIFY(test::findCDSetWidgets(*w, w->findChild<QLabel*>("StatusBarPanel1")).lists[0]->isVisible());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(
                test::findCDSetWidgets(*w, w->findChild<QLabel*>("StatusBarPanel1")).stacks[size_t(i)]->currentWidget(),
                test::findCDSetWidgets(*w, w->findChild<QLabel*>("StatusBarPanel1")).lists[size_t(i)]);
            QVERIFY(
                !test::findCDSetWidgets(*w, w->findChild<QLabel*>("StatusBarPanel1")).trees[size_t(i)]->isVisible());
        }
    }

    // A very large Main.scl: the window paints first, and the first category is
    // listed right after that paint, unless the user has chosen one by then.
    // Its rows are read beside the window's construction.
    void largeCatalogueListsAfterFirstPaint_data()
    {
        QTest::addColumn<bool>("userChoosesFirst");
        // The thread count decides whether Main.scl can be read ahead beside the construction of
        // the window (2) or has to wait until after the paint (1).
        QTest::addColumn<int>("threads");
        QTest::newRow("first category after the paint") << false << 2;
        QTest::newRow("the user's choice stays") << true << 2;
        QTest::newRow("one thread: read after the paint") << false << 1;
        QTest::newRow("one thread, the user's choice stays") << true << 1;
    }
    void largeCatalogueListsAfterFirstPaint()
    {
        QFETCH(bool, userChoosesFirst);
        QFETCH(int, threads);
        setScanThreads(threads);
        // The thread count is global to the process. The guard puts it back to 0 on every way out,
        // including the early return of a failed check, so that later tests are not affected.
        const auto defaultThreads = qScopeGuard([] { setScanThreads(0); });
        {
            // Zero records after the fixture's: category 0, never listed.
            QFile main(m_fx->path(QString::fromLatin1(kMainFile)));
            // Growing the file to 64 MiB pads it with zero bytes. The QFile lives in its own block
            // so that it is gone before the window starts reading.
            QVERIFY(main.resize(qint64(64) << 20));
        }
        // The counter keeps running across tests, so the checks below compare differences from
        // this starting value.
        const quint64 scans = recordScanCount();
        // Built directly instead of through open(), because the checks that follow look at the
        // time between construction and show().
        ProbeWindow w(
            m_fx->folder(), m_dialogs, [] { return QDate(2024, 5, 1); }, nullptr, '.');
        // For a catalogue this large the constructor leaves the category unchosen and the list
        // empty; both are filled only after the first paint.
        QVERIFY(!w.selectedCategory().has_value());
        QCOMPARE(w.softwareModel()->rowCount(), 0);
        // With threads to spare, Main.scl's pass began before the window was
        // shown; on one thread only Category.scl has been read.
        if (threads > 1)
            QTRY_COMPARE(int(recordScanCount() - scans), 2);
        else
            QCOMPARE(int(recordScanCount() - scans), 1);
        // Row 2 is "Tools" with id 3. The choice is made before the window is shown, hence before
        // the automatic choice of the first category could take place.
        if (userChoosesFirst)
            w.categoryList()->setCurrentIndex(w.categoryList()->model()->index(2, 0));
        // The spy is created after the user's choice, so it counts only the window's own choice of
        // the first category.
        QSignalSpy chosen(&w, &TfrmMain::categoryChosen);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (userChoosesFirst) {
            // That something does not happen cannot be polled for. The wait gives a delayed
            // automatic choice time to arrive before the count is required to be 0.
            QTest::qWait(50);
            QCOMPARE(chosen.count(), 0);
            QCOMPARE(w.selectedCategory()->Id, 3);
        } else {
            // The first category is chosen some time after the paint, so this polls instead of
            // comparing at once.
            QTRY_COMPARE(chosen.count(), 1);
            QCOMPARE(w.selectedCategory()->Id, 1);
            QCOMPARE(w.categoryList()->toolTip(), QStringLiteral("Games"));
            QCOMPARE(titles(w), (QStringList{"DOOM", "ADOBE DOCS", "Doom", "alpha", "ZETA"}));
        }
        // Category.scl is read once, and so is Main.scl for the category
        // listed; the early rows a user's own choice drops cost one more pass.
        QCOMPARE(int(recordScanCount() - scans), userChoosesFirst && threads > 1 ? 3 : 2);
        QCOMPARE(m_dialogs.kinds(), QStringList());
    }

    void filter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<QStringList>("expected");
        // Typed text is raised to capitals but titles are compared with their case kept. "DO"
        // therefore finds "DOOM" and not "Doom", whose second letter is a small o, while "D" alone
        // finds both.
        QTest::newRow("DO from start") << "DO" << true << QStringList{"DOOM"};
        // "ADOBE DOCS" joins in because "DO" also occurs inside it. The result stays in file
        // order, with the match at the start getting no preference.
        QTest::newRow("DO anywhere") << "DO" << false << QStringList{"DOOM", "ADOBE DOCS"};
        QTest::newRow("lower case typed becomes DO") << "do" << true << QStringList{"DOOM"};
        QTest::newRow("D matches Doom") << "D" << true << QStringList{"DOOM", "Doom"};
        // DOGMA would match, but it belongs to category 9 and the filter searches only the titles
        // of the chosen category.
        QTest::newRow("other category never listed") << "DOG" << false << QStringList{};
        // "alpha" contains only small a's and is left out; "ZETA" matches on its last letter.
        QTest::newRow("A anywhere, case kept") << "A" << false << QStringList{"ADOBE DOCS", "ZETA"};
    }
    void filter()
    {
        QFETCH(QString, typed);
        QFETCH(bool, fromStart);
        QFETCH(QStringList, expected);
        auto w = open();
        // Matching from the start is on when the window opens, so one click turns it off.
        if (!fromStart)
            button(*w, "btnMatch")->click();
        QCOMPARE(w->action("btnMatch")->isChecked(), fromStart);
        auto* ef = child<QLineEdit>(*w, "efFilter");
        QTest::keyClicks(ef, typed);
        // The capitals are written into the edit box itself, so what the user sees is also what is
        // searched.
        QCOMPARE(ef->text(), typed.toUpper());
        QCOMPARE(titles(*w), expected);

        // Emptying the filter lists the whole category again, in file order.
        ef->clear();
        QCOMPARE(titles(*w), (QStringList{"DOOM", "ADOBE DOCS", "Doom", "alpha", "ZETA"}));
        QCOMPARE(m_dialogs.kinds(), QStringList());
    }

    void filterLimits()
    {
        auto w = open();
        auto* ef = child<QLineEdit>(*w, "efFilter");
        // Of 70 letters typed only the first 58 are kept, and they are still turned into capitals.
        QTest::keyClicks(ef, QString(70, QLatin1Char('x')));
        QCOMPARE(ef->text(), QString(58, QLatin1Char('X')));
    }

    void filterLetters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The bytes expected once the shown text is converted to the code page, which is the form
        // titles have in the catalogue.
        QTest::addColumn<QByteArray>("searched");
        QTest::newRow("a") << QStringLiteral("a") << QStringLiteral("A") << QByteArray("A");
        QTest::newRow("e acute") << QStringLiteral("\u00e9") << QStringLiteral("\u00c9") << QByteArray("\xc9");
        // General Unicode rules turn this letter into the two letters "SS". The filter changes
        // letter for letter within the code page, so it has to stay as it is.
        QTest::newRow("sharp s stays one letter")
            << QStringLiteral("\u00df") << QStringLiteral("\u00df") << QByteArray("\xdf");
        // Its Unicode capital is the Greek letter Mu, which this code page does not have. Changing
        // it would leave a character that cannot be searched.
        QTest::newRow("micro sign stays") << QStringLiteral("\u00b5") << QStringLiteral("\u00b5") << QByteArray("\xb5");
        // The capital lies outside Latin-1, at U+0178, but has a place in the code page at byte
        // 9F, so this letter does change.
        QTest::newRow("y diaeresis") << QStringLiteral("\u00ff") << QStringLiteral("\u0178") << QByteArray("\x9f");
    }
    void filterLetters()
    {
        // Each typed letter becomes the code page's capital when it has one.
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QByteArray, searched);
        auto w = open();
        auto* ef = child<QLineEdit>(*w, "efFilter");
        ef->setFocus();
        // A line edit inserts the text an event carries, whatever its key code. Building the event
        // by hand allows letters that have no key code to be typed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(ef, &press);
        QCOMPARE(ef->text(), shown);
        QCOMPARE(toAnsi(ef->text()), searched);
    }

    // A character the code page lacks occurs in no title: typed or pasted it
    // is refused with the beep of a refused key, never searched as "?".
    void filterRefusesCharactersOutsideTheCodePage_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("listed");
        // "BETA ?" holds a real question mark. It is there so that a refused character wrongly
        // turned into "?" would show up as a search result.
        const QStringList all{"DOOM", "ADOBE DOCS", "Doom", "alpha", "ZETA", "BETA ?"};
        QTest::newRow("typed") << false << QStringLiteral(u"\u0105") << QString() << all;
        // In a QString this character takes two code units. The test still expects a single beep,
        // so both halves must be refused together.
        QTest::newRow("typed, beyond the BMP") << false << QStringLiteral(u"\U0001F600") << QString() << all;
        // Only the middle character is dropped; "b" and "e" stay and become "BE", which matches
        // the start of "BETA ?" alone.
        QTest::newRow("pasted, the rest kept")
            << true << QStringLiteral(u"b\u0105e") << QStringLiteral("BE") << QStringList{"BETA ?"};
        QTest::newRow("pasted alone") << true << QStringLiteral(u"\u0105") << QString() << all;
    }
    void filterRefusesCharactersOutsideTheCodePage()
    {
        QFETCH(bool, pasted);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QStringList, listed);
        m_fx->addSoftware(70, "BETA ?", 5000, "CD07", 1);
        // init() has already written the catalogue without "BETA ?", so it must be written again
        // before the window reads it.
        QVERIFY(m_fx->write());
        auto w = open();
        auto* ef = child<QLineEdit>(*w, "efFilter");
        lorvo::test::typeOrPaste(ef, text, pasted);
        QCOMPARE(ef->text(), shown);
        // The list must match exactly: one beep for the whole input, and no other dialog.
        QCOMPARE(m_dialogs.kinds(), QStringList{"beep"});
        QCOMPARE(titles(*w), listed);
    }

    void looks()
    {
        // Every control has the window's 8-point face; the CD lists are
        // report-style with grid lines on the light blue of the other lists;
        // a size of up to eight characters shows whole in the Size column.
        auto w = open();
        // QFontInfo gives the font really in use after matching, not the one asked for. Comparing
        // families through it on both sides also works on machines that substitute fonts.
        const QFontInfo windowFace(w->font());
        for (const char* name : {"lvMain", "lvCateg", "efFilter", "memComments", "efLabel", "efCapacity", "efClient",
                                 "lvCD1", "tvCD1", "lblFree", "lblYear"}) {
            auto* control = child<QWidget>(*w, name);
            QVERIFY2(control, name);
            // The control's name is passed as the message, since the loop would otherwise not tell
            // which control failed.
            QVERIFY2(control->font().pointSize() == 8, name);
            QCOMPARE(QFontInfo(control->font()).family(), windowFace.family());
        }
        for (const char* name : {"lvCD1", "lvCD2", "lvCD3"}) {
            auto* list = child<QTreeView>(*w, name);
            QCOMPARE(list->palette().color(QPalette::Base), QColor(240, 250, 255));
            QVERIFY(!list->alternatingRowColors());
            QVERIFY(qobject_cast<GridDelegate*>(list->itemDelegate()));
        }
        for (const char* name : {"lvMain", "lvCD1"}) {
            auto* list = child<QAbstractItemView>(*w, name);
            QVERIFY2(list, name);
            // Qt's styles keep this margin plus one pixel free on each side of an item's text. A
            // column that is wide enough only without it would cut the text off with an ellipsis.
            const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
            const int room = columnHeader(list)->sectionSize(SoftwareListModel::Size) - 2 * margin;
            // In a proportional font the longest text by characters need not be the widest, so
            // several shapes are measured, up to the eight characters of "1234.567".
            for (const char* size : {"12.3456", "179.334", "1234.567"})
                QVERIFY2(list->fontMetrics().horizontalAdvance(QString::fromLatin1(size)) <= room, size);
        }
    }

    // The client area starts at 630 x 446. The whole window, frame included,
    // may not be smaller than 631 x 480: with the frame the platform reports,
    // or, where it reports none, a usual one of 8 x 34. A frame too thin for
    // both numbers makes the client as large as the minimum asks.
    void windowSize_data()
    {
        QTest::addColumn<bool>("frameless");
        QTest::newRow("frame reported") << false;
        QTest::newRow("no frame") << true;
    }
    void windowSize()
    {
        QFETCH(bool, frameless);
        // Not opened through open(), because the frameless flag has to be set before the window is
        // first shown.
        ProbeWindow w(
            m_fx->folder(), m_dialogs, [] { return QDate(2024, 5, 1); }, nullptr, '.');
        w.setWindowFlag(Qt::FramelessWindowHint, frameless);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(20); // queued moves and layout requests
        // The difference between outer and inner size is the frame as the platform reports it. It
        // is zero in both directions for a frameless window.
        const QSize frame = w.frameGeometry().size() - w.geometry().size();
        QCOMPARE(frame.isNull(), frameless);
        const QSize counted = frameless ? QSize(8, 34) : frame;
        // The minimum applies to the client area, so the frame is taken off the outer limit.
        // Without a reported frame that gives 631 - 8 = 623 by 480 - 34 = 446.
        QCOMPARE(w.minimumSize() + counted, QSize(631, 480));
        // A thin frame can push the minimum above the starting size. With a frame of 0 x 20, for
        // example, the minimum is 631 x 460 and the window opens at that size instead of 630 x
        // 446.
        QCOMPARE(w.size(), QSize(630, 446).expandedTo(w.minimumSize()));
        if (frameless)
            QCOMPARE(w.size(), QSize(630, 446));
        // A request far below the limit must end exactly at the minimum size, not somewhere above
        // it.
        w.resize(100, 100);
        QCOMPARE(w.size(), w.minimumSize());
    }

    void listHintIsTheChosenTitle()
    {
        // Hovering another row shows the list's hint, not that row's own text.
        auto w = open();
        const QAbstractItemModel* model = w->softwareModel();
        w->softwareList()->setCurrentIndex(model->index(1, 0));
        QCOMPARE(w->softwareList()->toolTip(), QStringLiteral("ADOBE DOCS"));
        // An item view shows a cell's own tooltip text when the model supplies one, and the list's
        // tooltip otherwise. So no cell in any column may return a value for this role.
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                QVERIFY(!model->index(r, c).data(Qt::ToolTipRole).isValid());
    }

    void matchToggleRefillsOnlyWithFilter()
    {
        auto w = open();
        // Refilling the list resets the model, so the number of resets is the number of refills.
        QSignalSpy resets(w->softwareModel(), &QAbstractItemModel::modelReset);
        // The list is put into title order first. A refill would bring back file order, so an
        // unchanged order after the toggle is a second sign that none took place. The spy is
        // already counting here, so sorting must not reset the model either.
        clickHeader(*w, SoftwareListModel::Title);
        const QStringList sorted = titles(*w);
        button(*w, "btnMatch")->click();
        QVERIFY(!w->action("btnMatch")->isChecked());
        // With an empty filter both ways of matching list the same titles, so the toggle leaves
        // the list and its order alone.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(titles(*w), sorted);

        QTest::keyClicks(child<QLineEdit>(*w, "efFilter"), "DO");
        QCOMPARE(titles(*w), (QStringList{"DOOM", "ADOBE DOCS"}));
        // Discards the resets caused by typing, so that the next count covers the toggle alone.
        resets.clear();
        button(*w, "btnMatch")->click();
        // With a filter in force the toggle does change the result, and must refill the list once
        // and not twice.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(titles(*w), (QStringList{"DOOM"}));
    }

    void sorting_data()
    {
        QTest::addColumn<char>("sep");
        QTest::addColumn<QString>("by");
        QTest::addColumn<QStringList>("expected");
        // Byte order puts every capital before the small letters: "DOOM" comes before "Doom", and
        // "alpha" comes last, after "ZETA".
        const QStringList byTitle{"ADOBE DOCS", "DOOM", "Doom", "ZETA", "alpha"};
        // Sizes are ordered as numbers: 0.5, 9.5, 10.0, 12.3456, 700.0. Compared as text, "10.0"
        // would come before "9.5".
        const QStringList bySize{"ZETA", "DOOM", "ADOBE DOCS", "alpha", "Doom"};
        // CD names follow byte order as well, so "cd04" comes after "CD05".
        const QStringList byCd{"DOOM", "ADOBE DOCS", "Doom", "ZETA", "alpha"};
        // Codes are ordered as numbers: 5, 10, 20, 30, 40. As text, "5" would come last.
        const QStringList byCodeAsc{"ZETA", "ADOBE DOCS", "Doom", "DOOM", "alpha"};
        const QStringList byCodeDesc{"alpha", "DOOM", "Doom", "ADOBE DOCS", "ZETA"};
        // Every order is tried with both separators, because a size written as "9,5" must still be
        // ordered by its value.
        for (char sep : {'.', ','}) {
            const QByteArray s(1, sep);
            QTest::addRow("title %s", s.constData()) << sep << "Title" << byTitle;
            QTest::addRow("size %s", s.constData()) << sep << "Size" << bySize;
            QTest::addRow("cd name %s", s.constData()) << sep << "CD Name" << byCd;
            QTest::addRow("code ascending %s", s.constData()) << sep << "btnSortCodeAsc" << byCodeAsc;
            QTest::addRow("code descending %s", s.constData()) << sep << "btnSortCodeDesc" << byCodeDesc;
        }
    }
    void sorting()
    {
        QFETCH(char, sep);
        QFETCH(QString, by);
        QFETCH(QStringList, expected);
        auto w = open(sep);
        // Chooses the way to sort from the name in the row: names starting with "btn" are buttons
        // to click, the others are header titles, whose place in this list is the column number,
        // so "CD Name" is section 2.
        auto sortNow = [&] {
            if (by.startsWith(QLatin1String("btn")))
                button(*w, by.toLatin1().constData())->click();
            else
                clickHeader(*w, QStringList{"Title", "Size", "CD Name"}.indexOf(by));
        };
        sortNow();
        QCOMPARE(titles(*w), expected);
        sortNow(); // the order is always ascending: a second click keeps it
        QCOMPARE(titles(*w), expected);
        // Sizes travel with their rows.
        const int zeta = titles(*w).indexOf(QStringLiteral("ZETA"));
        // ZETA's row is looked up again after sorting. Its size of 5000 must still stand beside
        // it, written with the separator the window was given.
        QCOMPARE(w->softwareModel()->index(zeta, SoftwareListModel::Size).data().toString(),
                 QStringLiteral("0") + QLatin1Char(sep) + QStringLiteral("5"));

        // One more keystroke rebuilds the list in file order.
        QTest::keyClicks(child<QLineEdit>(*w, "efFilter"), "D");
        // In ascending code order "Doom" (20) stands before "DOOM" (30), so in that case the
        // expected result differs from the sorted order and shows that file order has returned.
        QCOMPARE(titles(*w), (QStringList{"DOOM", "Doom"}));
        QCOMPARE(m_dialogs.kinds(), QStringList());
    }

    void sortKeepsSelection()
    {
        auto w = open(',');
        TitleListView* lv = w->softwareList();
        // Select "Doom" and "ZETA", then order by code: the selection follows the rows.
        lv->selectionModel()->select(w->softwareModel()->index(2, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Select without Clear adds this row to the selection, and Rows extends it over all
        // columns, so both titles are selected afterwards.
        lv->selectionModel()->select(w->softwareModel()->index(4, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        button(*w, "btnSortCodeDesc")->click();
        const std::vector<CDRow> rows = w->selectedSoftwareTitles();
        // One entry is expected for each selected row, not for each selected cell, and the entries
        // come in list order from the top.
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].title, QByteArray("Doom"));
        // The row carries the size as text, already written with the window's separator.
        QCOMPARE(rows[0].sizeText, QByteArray("700,0"));
        QCOMPARE(rows[0].cdName, QByteArray("CD03"));
        // The id of a catalogue row is its code with an "S" in front: code 20 gives "S20".
        QCOMPARE(rows[0].id, QByteArray("S20"));
        QCOMPARE(rows[1].id, QByteArray("S5"));
        QCOMPARE(rows[1].sizeText, QByteArray("0,5"));
    }

    void deselectingCategoryEmptiesList()
    {
        auto w = open();
        QTreeView* lvCateg = w->categoryList();
        // A point ten pixels below the last category. The check on the next line makes sure that
        // no item lies there, since otherwise the click would choose a category instead of
        // clearing the choice.
        const QPoint below(10, lvCateg->visualRect(lvCateg->model()->index(2, 0)).bottom() + 10);
        QVERIFY(!lvCateg->indexAt(below).isValid());
        QTest::mouseClick(lvCateg->viewport(), Qt::LeftButton, {}, below);
        QVERIFY(!w->selectedCategory());
        QCOMPARE(w->softwareModel()->rowCount(), 0);
        QCOMPARE(lvCateg->toolTip(), QString());
        // With no category chosen there is nothing to filter. Neither typing nor the match toggle
        // may bring back the titles of the previous category.
        QTest::keyClicks(child<QLineEdit>(*w, "efFilter"), "D");
        QCOMPARE(w->softwareModel()->rowCount(), 0);
        button(*w, "btnMatch")->click();
        QCOMPARE(w->softwareModel()->rowCount(), 0);

        // Choosing another category lists its titles with the filter in force.
        QTest::mouseClick(lvCateg->viewport(), Qt::LeftButton, {}, rowCentre(lvCateg, 1));
        QCOMPARE(w->selectedCategory()->Type, 2);
        QCOMPARE(lvCateg->toolTip(), QStringLiteral("Albums"));
        // The "D" typed earlier is still in force, and "Album One" contains no capital D. Clearing
        // the filter then lists it.
        QCOMPARE(titles(*w), QStringList());
        child<QLineEdit>(*w, "efFilter")->clear();
        QCOMPARE(titles(*w), QStringList{"Album One"});
        QCOMPARE(m_dialogs.kinds(), QStringList());
    }

    // Each row leaves out one of the files read at start-up and gives what must remain of the
    // window's state without it.
    void startupFailures_data()
    {
        QTest::addColumn<QString>("omitted");
        QTest::addColumn<int>("categories");
        QTest::addColumn<int>("titles");
        QTest::addColumn<int>("capacity");
        QTest::newRow("Main.scl") << "Main.scl" << 3 << 0 << 700;
        // Without categories none can be chosen, so no titles are listed, although Main.scl itself
        // is present.
        QTest::newRow("Category.scl") << "Category.scl" << 0 << 0 << 700;
        // Only the capacity depends on info.txt: it falls back to 0, while all categories and
        // titles are still listed.
        QTest::newRow("info.txt, capacity 0") << "info.txt" << 3 << 5 << 0;
    }
    void startupFailures()
    {
        QFETCH(QString, omitted);
        QFETCH(int, categories);
        QFETCH(int, titles);
        QFETCH(int, capacity);
        m_fx->omitFile(omitted);
        QVERIFY(m_fx->write());
        auto w = open();
        QVERIFY(w->isVisible());
        // Exactly one error is expected, so a missing file must not set off further messages from
        // the steps that follow it.
        QCOMPARE(m_dialogs.kinds(), QStringList{"error"});
        const QString text = m_dialogs.texts(QStringLiteral("error")).first();
        QVERIFY2(text.contains(omitted), qPrintable(text));
        QCOMPARE(w->categoryList()->model()->rowCount(), categories);
        QCOMPARE(w->softwareModel()->rowCount(), titles);
        QCOMPARE(w->defaultCapacity(), capacity);
        QCOMPARE(child<TIntegerEdit>(*w, "efCapacity")->text(), QString::number(capacity));
        QCOMPARE(child<QLabel>(*w, "lblFree")->text(), QString::number(capacity));
        QCOMPARE(child<QTabWidget>(*w, "PageControl")->tabText(2), QStringLiteral("Untitled3"));

        // The window keeps working: a keystroke reads the catalogue again.
        m_dialogs.clear();
        QTest::keyClicks(child<QLineEdit>(*w, "efFilter"), "D");
        // The keystroke reads Main.scl again, so its absence is reported a second time. Without
        // Category.scl no category is chosen and nothing is searched, and info.txt plays no part
        // in filling the list, so those two rows stay silent.
        QCOMPARE(m_dialogs.kinds().size(), omitted == QLatin1String("Main.scl") ? 1 : 0);
    }

    void badCapacityLine_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QString>("quoted");
        QList<QByteArray> letters = CatalogueFixture::defaultInfoLines();
        // The capital letter O twice in place of the zeros.
        letters[6] = "7OO";
        QList<QByteArray> fraction = CatalogueFixture::defaultInfoLines();
        fraction[6] = "650.5";
        QList<QByteArray> six = CatalogueFixture::defaultInfoLines().mid(0, 6);
        QTest::newRow("letters") << letters << "'7OO'";
        QTest::newRow("fraction") << fraction << "'650.5'";
        QTest::newRow("no seventh line") << six << "''";
    }
    void badCapacityLine()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QString, quoted);
        m_fx->setInfoLines(lines);
        QVERIFY(m_fx->write());
        auto w = open();
        QCOMPARE(m_dialogs.kinds(), QStringList{"error"});
        const QString text = m_dialogs.texts(QStringLiteral("error")).first();
        // The message has to quote the rejected text, and the next check requires the file's name
        // too, so that the user can find the line.
        QVERIFY2(text.contains(quoted + QStringLiteral(" is not a valid integer value")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("info.txt")), qPrintable(text));
        QCOMPARE(w->defaultCapacity(), 0);
        QCOMPARE(child<QLabel>(*w, "lblFree")->text(), QStringLiteral("0"));
        // The rest of the start-up still ran.
        QCOMPARE(titles(*w).size(), 5);
    }

    void exitAsks_data()
    {
        QTest::addColumn<bool>("viaButton");
        QTest::newRow("Exit button") << true;
        QTest::newRow("close box") << false;
    }
    void exitAsks()
    {
        QFETCH(bool, viaButton);
        auto w = open();
        // Both ways of leaving the program must ask the same question, so the rest of the test is
        // the same for either.
        auto request = [&] {
            if (viaButton)
                button(*w, "btnClose")->click();
            else
                w->close();
        };
        // Leaves something in the window that can be compared after the refusal: the filter text
        // and the shortened list must both survive it.
        QTest::keyClicks(child<QLineEdit>(*w, "efFilter"), "D");
        // The answer has to be queued before the request, because the question is asked and
        // answered while the request is still running.
        m_dialogs.queueConfirm(false);
        request();
        QCOMPARE(m_dialogs.texts(QStringLiteral("confirm")), QStringList{"Are you sure to exit?"});
        QVERIFY(w->isVisible());
        QCOMPARE(titles(*w), (QStringList{"DOOM", "Doom"}));
        QCOMPARE(child<QLineEdit>(*w, "efFilter")->text(), QStringLiteral("D"));

        m_dialogs.queueConfirm(true);
        request();
        QVERIFY(!w->isVisible());
        // The texts add up over the test: one question for the refused request and one for the
        // accepted one, so a single request never asks twice.
        QCOMPARE(m_dialogs.texts(QStringLiteral("confirm")).size(), 2);
        QVERIFY(m_dialogs.unanswered().isEmpty());
    }

    void aboutBox()
    {
        auto w = open();
        button(*w, "btnAbout")->click();
        QCOMPARE(m_dialogs.kinds(), QStringList{"information"});
        const QString text = m_dialogs.texts(QStringLiteral("information")).first();
        QVERIFY(text.contains(QStringLiteral("Lorvo Client")));
        QVERIFY(text.contains(QStringLiteral("Version ")));
        // Licence and home page are compared with the constants from version.h, so the test
        // follows when those change.
        QVERIFY(text.contains(QStringLiteral("Licence: ") + QLatin1String(kLicence)));
        QVERIFY(text.contains(QLatin1String(kHomepage)));
    }

    void namedControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("hint");
        // Each entry gives the object name, a class the widget must inherit, and its hint. The
        // class may be a base class, as for lvMain, and needs its namespace, because inherits()
        // compares full class names.
        const char* const rows[][3] = {
            {"gbSoftware", "QGroupBox", ""},
            {"efFilter", "QLineEdit", "Filter"},
            {"ToolBar", "QToolBar", ""},
            {"lvMain", "QAbstractItemView", ""},
            {"PageControl", "QTabWidget", ""},
            {"tsCD1", "QWidget", ""},
            {"tsCD2", "QWidget", ""},
            {"tsCD3", "QWidget", ""},
            {"lvCD1", "QTreeView", ""},
            {"lvCD2", "QTreeView", ""},
            {"lvCD3", "QTreeView", ""},
            {"tvCD1", "QTreeView", "Untitled1"}, // the selected root's text
            {"tvCD2", "QTreeView", "Untitled2"}, // the selected root's text
            {"tvCD3", "QTreeView", "Untitled3"}, // the selected root's text
            {"lvCateg", "QTreeView", "Games"},
            {"memComments", "QPlainTextEdit", "Comments"},
            {"lblYear", "QLabel", ""},
            {"dbiPic", "QWidget", ""},
            {"efLabel", "QLineEdit", "Volume Label"},
            {"efCapacity", "lorvo::TIntegerEdit", "Capacity"},
            {"efClient", "QLineEdit", "Client Name"},
            {"lblFree", "QLabel", ""},
            {"pbCapacity", "QProgressBar", ""},
            {"StatusBar", "QStatusBar", ""},
            {"popView", "QMenu", ""},
            {"btnAdd", "QToolButton", "Add"},
            {"btnRemove", "QToolButton", "Remove"},
            {"btnView", "QToolButton", "View"},
            {"btnNew", "QToolButton", "New"},
            {"btnOpen", "QToolButton", "Open"},
            {"btnSave", "QToolButton", "Save"},
            {"btnSaveAll", "QToolButton", "Save All"},
            {"btnFind", "QToolButton", "Find"},
            {"btnTree", "QToolButton", "CD Structure"},
            {"btnDir", "QToolButton", "Create Directory"},
            {"btnInfo", "QToolButton", "Info"},
            {"btnAbout", "QToolButton", "About..."},
            {"btnClose", "QToolButton", "Exit"},
            {"btnSortCodeAsc", "QToolButton", "Sort by Date Ascendent"},
            {"btnSortCodeDesc", "QToolButton", "Sort by Date Descendent"},
            {"btnMatch", "QToolButton", "Match only from the start"},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << r[0] << r[1] << r[2];
    }
    void namedControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, hint);
        auto w = open();
        QCOMPARE(w->objectName(), QStringLiteral("frmMain"));
        // Searching for QWidget leaves out the action of the same name, which is not a widget.
        // Menus are widgets and are found as well.
        const QList<QWidget*> found = w->findChildren<QWidget*>(name);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        QWidget* widget = found.first();
        QVERIFY2(widget->inherits(type.toLatin1().constData()), widget->metaObject()->className());
        // A command's tooltip may add its key after the hint.
        QVERIFY2(widget->toolTip() == hint || widget->toolTip().startsWith(hint + QStringLiteral(" (")),
                 qPrintable(widget->toolTip()));
        if (name.startsWith(QLatin1String("btn"))) {
            QAction* a = w->action(name);
            QVERIFY(a);
            // The status tip must equal the hint exactly; only the tooltip may carry a key after
            // it.
            QCOMPARE(a->statusTip(), hint);
            QVERIFY(!a->icon().isNull());
            // Hidden until tree mode; a hidden action reports itself disabled.
            QCOMPARE(a->isEnabled(), name != QLatin1String("btnDir"));
        }
    }

    void commandBarOrderAndLook()
    {
        auto w = open();
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("CommandBar"));
        QVERIFY(bar);
        QStringList names;
        for (QAction* a : bar->actions())
            names << a->objectName();
        // The comparison covers every action on the bar in order, so an added separator would fail
        // it with its empty name. The two sort commands and the match toggle are not on this bar.
        QCOMPARE(names, (QStringList{"btnAdd", "btnRemove", "btnView", "btnNew", "btnOpen", "btnSave", "btnSaveAll",
                                     "btnFind", "btnTree", "btnDir", "btnInfo", "btnAbout", "btnClose"}));
        for (QAction* a : bar->actions())
            QCOMPARE(bar->widgetForAction(a)->cursor().shape(), Qt::PointingHandCursor);
        // In this mode a click on the button itself runs the command, and only the arrow beside it
        // opens the menu.
        QCOMPARE(button(*w, "btnView")->popupMode(), QToolButton::MenuButtonPopup);
        QMenu* menu = w->action("btnView")->menu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("popView"));
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions()[0]->objectName(), QStringLiteral("pmiSoftwareList"));
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Software List"));
        QCOMPARE(menu->actions()[1]->objectName(), QStringLiteral("pmiDesignedCD"));
        QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Designed CD"));
        QVERIFY(w->action("btnTree")->isCheckable());
        QVERIFY(w->action("btnMatch")->isCheckable());
    }

    void statusBarShowsHint()
    {
        auto w = open();
        auto* panel = w->findChild<QLabel*>(QStringLiteral("StatusBarPanel0"));
        QVERIFY(panel);
        QCOMPARE(panel->width(), 350);
        QToolButton* asc = button(*w, "btnSortCodeAsc");
        // The enter and leave events are sent by hand, so the test does not depend on where the
        // real mouse pointer is.
        QEnterEvent enter(QPointF(2, 2), asc->mapToGlobal(QPointF(2, 2)), asc->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(asc, &enter);
        QCOMPARE(panel->text(), QStringLiteral("Sort by Date Ascendent"));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(asc, &leave);
        // Leaving the button empties the panel again, so no old hint stays behind.
        QCOMPARE(panel->text(), QString());

        // The category list's hint is the chosen category's name.
        QCoreApplication::sendEvent(w->categoryList(), &enter);
        // The same enter event is used again for another widget. Its position belongs to the
        // button, but here only the arrival counts.
        QCOMPARE(panel->text(), QStringLiteral("Games"));
        // The file-name panel is the second one.
        QCOMPARE(test::findCDSetWidgets(*w, w->findChild<QLabel*>("StatusBarPanel1")).statusFilePanel->objectName(),
                 QStringLiteral("StatusBarPanel1"));
    }

    void keysAndDoubleClickRunCommands()
    {
        auto w = open();
        TitleListView* lv = w->softwareList();
        // Row 2 is "Doom" with code 20. The keys that follow act on the selection this click
        // makes.
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, rowCentre(lv, 2));
        // One chosen row: its title becomes the list's hint.
        QCOMPARE(lv->toolTip(), QStringLiteral("Doom"));
        QTest::keyClick(lv, Qt::Key_Return);
        QCOMPARE(w->adds, 1);
        QCOMPARE(w->addedRows.size(), size_t(1));
        QCOMPARE(w->addedRows[0].id, QByteArray("S20"));
        // Key_Enter is the key on the numeric keypad and has a code different from Key_Return, so
        // it needs its own check.
        QTest::keyClick(lv, Qt::Key_Enter);
        QCOMPARE(w->adds, 2);
        QTest::keyClick(lv, Qt::Key_Space);
        QCOMPARE(w->views, 1);
        // Row 3, "alpha", was not selected before. The press that comes first in a double click
        // selects it, so the add already sees S40 and not the earlier S20.
        QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, rowCentre(lv, 3));
        QCOMPARE(w->adds, 3);
        QCOMPARE(w->addedRows[0].id, QByteArray("S40"));
        button(*w, "btnAdd")->click();
        QCOMPARE(w->adds, 4);
        button(*w, "btnView")->click();
        QCOMPARE(w->views, 2);
    }

    void dragStartsAtFivePixels_data()
    {
        // The movement is measured from the point where the button was pressed.
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<bool>("drags");
        QTest::newRow("4 across") << QPoint(4, 0) << false;
        // Taken together this is 8 pixels, or about 5.7 along the diagonal, yet no drag starts:
        // each direction is compared with the limit by itself.
        QTest::newRow("4 and 4") << QPoint(4, -4) << false;
        QTest::newRow("5 across") << QPoint(5, 0) << true;
        // Movement upwards is negative, so the distance must be compared without its sign.
        QTest::newRow("5 up") << QPoint(0, -5) << true;
    }
    void dragStartsAtFivePixels()
    {
        QFETCH(QPoint, move);
        QFETCH(bool, drags);
        auto w = open();
        TitleListView* lv = w->softwareList();
        std::vector<QByteArray> dragged;
        int drags_started = 0;
        // The runner takes the place of the real drag, which would wait for a drop. It receives
        // ownership of the mime data and has to delete it, here through the unique_ptr.
        lv->setDragRunner([&](QMimeData* mime, Qt::DropActions actions, Qt::DropAction) {
            std::unique_ptr<QMimeData> owned(mime);
            // Counted before the checks below, because a failed check returns from this lambda
            // only and the test itself goes on.
            ++drags_started;
            QCOMPARE(actions, Qt::DropActions(Qt::CopyAction)); // the catalogue's titles only copy
            const std::optional<TitleRows> payload = unpackTitleRows(owned.get());
            QVERIFY(payload);
            QCOMPARE(payload->sourceCD, kFromCatalogue);
            for (const CDRow& row : payload->rows)
                dragged.push_back(row.id);
        });
        // Rows 1 and 4 selected; pressing on one of them keeps both for the drag.
        lv->selectionModel()->select(w->softwareModel()->index(1, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        lv->selectionModel()->select(w->softwareModel()->index(4, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QPoint at = rowCentre(lv, 1);
        QTest::mousePress(lv->viewport(), Qt::LeftButton, {}, at);
        // For a move event the button that caused it is NoButton, while the buttons held down are
        // passed separately. Qt expects a drag movement in this form.
        QMouseEvent moveEvent(QEvent::MouseMove, at + move, lv->viewport()->mapToGlobal(at + move), Qt::NoButton,
                              Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(lv->viewport(), &moveEvent);
        QCOMPARE(drags_started, drags ? 1 : 0);
        if (drags)
            QCOMPARE(dragged, (std::vector<QByteArray>{"S10", "S5"})); // list order
        // The release follows in every row, so the view is not left with a pressed button when the
        // test ends.
        QMouseEvent release(QEvent::MouseButtonRelease, at + move, lv->viewport()->mapToGlobal(at + move),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(lv->viewport(), &release);
    }

    void rightButtonDoesNotDrag()
    {
        auto w = open();
        TitleListView* lv = w->softwareList();
        int started = 0;
        lv->setDragRunner([&](QMimeData* mime, Qt::DropActions, Qt::DropAction) {
            delete mime;
            ++started;
        });
        // Row 0 is selected first, so the press below lands on a selected row, and the button is
        // the only thing that differs from a movement that does drag.
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, rowCentre(lv, 0));
        const QPoint at = rowCentre(lv, 0);
        QTest::mousePress(lv->viewport(), Qt::RightButton, {}, at);
        // Twenty pixels are far beyond the limit of five, so the distance cannot be the reason
        // that no drag starts.
        QMouseEvent moveEvent(QEvent::MouseMove, at + QPoint(20, 0), lv->viewport()->mapToGlobal(at + QPoint(20, 0)),
                              Qt::NoButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(lv->viewport(), &moveEvent);
        QTest::mouseRelease(lv->viewport(), Qt::RightButton, {}, at + QPoint(20, 0));
        QCOMPARE(started, 0);
    }

    void droppedFilesAreAnnounced()
    {
        auto w = open();
        QSignalSpy dropped(w.get(), &TfrmMain::filesDropped);
        const QString file = m_fx->path(QStringLiteral("one.lrv"));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        QVERIFY(w->acceptDrops());
        // A point close to the lower edge of the window. The events are sent to the window itself,
        // so its own handlers are tested and not those of a child.
        const QPointF at(w->width() / 2.0, w->height() - 5.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &enter);
        // Qt delivers a drop only to a widget that has accepted the drag on entry, so this has to
        // hold for real drops to arrive.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &drop);
        QCOMPARE(dropped.count(), 1);
        // The signal carries a list of local paths, not URLs. The test never creates the file,
        // since only the announcement matters here.
        QCOMPARE(dropped.first().first().toStringList(), QStringList{file});
    }

    void softwareModelIsSound()
    {
        auto w = open();
        // The tester listens to the model's signals and checks its structure after every change.
        // In this mode any inconsistency fails the test, so most steps below need no comparison of
        // their own.
        QAbstractItemModelTester tester(w->softwareModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Selecting everything makes the view hold persistent indexes, which the model has to keep
        // correct whenever it moves or removes rows.
        w->softwareList()->selectAll();
        for (int col : {0, 1, 2})
            clickHeader(*w, col);
        button(*w, "btnSortCodeDesc")->click();
        QTest::keyClicks(child<QLineEdit>(*w, "efFilter"), "DO");
        w->softwareModel()->sortBy(Comparison::None);
        child<QLineEdit>(*w, "efFilter")->clear();
        w->softwareModel()->clear();
        QCOMPARE(w->softwareModel()->rowCount(), 0);
        // The headers must remain when the model has no rows.
        QCOMPARE(w->softwareModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
    }

    void localeOrderBeforeAnyComparison()
    {
        auto w = open();
        // No comparison chosen yet: title order by the user's locale collation.
        w->softwareModel()->sortBy(Comparison::None);
        QCOMPARE(w->softwareComparison(), Comparison::None);
        // Starts in file order and is sorted stably, so titles that compare as equal keep that
        // order. The same collation function gives the expected result, which makes the test
        // independent of the locale of the machine.
        QStringList expected{"DOOM", "ADOBE DOCS", "Doom", "alpha", "ZETA"};
        std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            // These titles are plain ASCII, so Latin-1 gives the same bytes as the catalogue's
            // code page.
            return collateTitles(a.toLatin1(), b.toLatin1()) < 0;
        });
        QCOMPARE(titles(*w), expected);
    }
};

// Creates the application object that widgets need and runs the slots. The class is declared in
// this source file, so the moc output has to be included after it, as the next line does.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
