// Every text drawn on the program's fixed light list background, and every
// blue group caption, reads under the light palette, a dark one, high-contrast
// ones and (where the platform offers it) the GTK theme the desktop uses:
// measured on what each window paints, text at 4.5:1, marks and captions at
// 3:1. The full-screen window shows only a picture on black, so it has
// nothing to measure.
#include "everywindow.h"
#include "gui/windows/findwindow.h"
#include "gui/windows/infowindow.h"
#include "gui/windows/melodywindow.h"
#include "mainwindowharness.h"
#include "models/findresultsmodel.h"
#include "models/melodylistmodel.h"
#include "tests/support/gui/contrast.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTimer>

using namespace lorvo;
using namespace lorvo::test;

namespace {

// Passed as `least` to Measures::check, which fails a figure only when it is below the limit, so
// exactly 4.5 or 3.0 passes.
constexpr double kText = 4.5;
constexpr double kMark = 3.0;

// The window one data row measures. readable() opens just that one over a new main window, so no
// row depends on what another left open.
enum class Window { Main, Find, Melodies, Info };

// The light palette of the Fusion style, written out so that a platform
// theme cannot change it.
QPalette lightPalette()
{
    // The constructor takes its colours in the order window text, button, light, dark, mid, text,
    // bright text, base, window. The roles it has no argument for follow one by one.
    QPalette p(Qt::black, QColor(239, 239, 239), Qt::white, QColor(202, 202, 202), QColor(184, 184, 184), Qt::black,
               Qt::white, Qt::white, QColor(239, 239, 239));
    p.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    p.setColor(QPalette::Highlight, QColor(48, 140, 198));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    p.setColor(QPalette::ToolTipText, Qt::black);
    return p;
}

QPalette darkPalette()
{
    // setColor without a colour group sets Active, Inactive and Disabled alike, so a window that
    // is not active while it is grabbed still shows the selection colour given here.
    QPalette p;
    const QColor window(53, 53, 53), base(42, 42, 42), text(240, 240, 240);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(80, 80, 80));
    p.setColor(QPalette::Midlight, QColor(66, 66, 66));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(30, 30, 30));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    return p;
}

// A high-contrast palette: every text in `text` on `window`, the selection
// in `highlight` with `highlightedText`.
QPalette highContrast(QColor window, QColor text, QColor highlight, QColor highlightedText)
{
    QPalette p(text, window, window, window, window, text, text, text, window);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlightedText);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, text);
    return p;
}

// What one window measures: "widget: what" and its figure against the least it needs.
struct Measures {
    // Every figure measured goes into `figures`, and those too low go into `failures` as well.
    // What could not be measured at all goes into `failures` alone, so a missing widget or hidden
    // cell fails the test instead of passing unseen.
    QStringList figures;
    QStringList failures;

    void check(const QString& what, const QImage& shot, double least)
    {
        const PaintedContrast c = paintedContrast(shot);
        const QString line = QStringLiteral("%1: %2 (needs %3)").arg(what, c.describe()).arg(least);
        figures << line;
        // An area in which nothing was drawn fails whatever its ratio, so an empty cell or a
        // caption without text cannot pass.
        if (c.drawnPixels == 0 || c.ratio < least)
            failures << line;
    }

    // A row's cell of a list, as painted; `skipLeft` leaves out its icon.
    void cell(const QString& what, QAbstractItemView* view, const QModelIndex& index, double least, int skipLeft = 0)
    {
        // visualRect gives viewport coordinates, so the row has to be scrolled into view first; a
        // rectangle outside the viewport would grab nothing of it.
        view->scrollTo(index);
        // One pixel goes at the top, right and bottom, and `skipLeft` pixels at the left, so that
        // neighbours and icons do not count as text. A cell 100 wide with skipLeft 22 leaves 100 -
        // 22 - 1 = 77 pixels.
        const QRect r = view->visualRect(index).adjusted(skipLeft, 1, -1, -1);
        // A hidden or squeezed cell leaves next to nothing to measure. It is noted as a failure
        // and the remaining cells are still measured.
        if (r.width() < 4 || r.height() < 4) {
            failures << what + QStringLiteral(": not shown");
            return;
        }
        check(QStringLiteral("%1 %2").arg(view->objectName(), what), view->viewport()->grab(r).toImage(), least);
    }

    // The caption of a group box: the area of its label alone, where the frame is not drawn.
    void caption(QGroupBox* box)
    {
        if (!box) {
            failures << QStringLiteral("a caption is missing");
            return;
        }
        // A style sheet takes effect when the widget is polished, and the label's rectangle
        // depends on the font, so this comes before the rectangle is asked for.
        box->ensurePolished();
        // QGroupBox::initStyleOption is protected, so the option is filled by hand. Title,
        // alignment and subcontrols must match those of the box, or the style would place the
        // label somewhere other than where it is painted.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        // Cut to the box, since the grab can only paint what lies inside it.
        const QRect label =
            box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box) & box->rect();
        check(box->objectName() + QStringLiteral(" caption"), box->grab(label).toImage(), kMark);
    }

    // Looks the boxes up by object name. A name not found is recorded as a failure and the loop
    // goes on, so one run reports every missing or weak caption of the window.
    void captions(QWidget* window, std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            auto* box = window->findChild<QGroupBox*>(QLatin1String(name));
            if (!box)
                failures << QStringLiteral("no %1").arg(QLatin1String(name));
            else
                caption(box);
        }
    }
};

// Replaces the whole selection with this one row. The callers rely on that to measure one row
// selected and its neighbour unselected in the same view.
void select(QAbstractItemView* view, int row)
{
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

// Lets a test data column hold a Window. The macro must stand at global scope, hence below the
// anonymous namespace.
Q_DECLARE_METATYPE(Window)

class TestReadableColours : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogueFixture> m_fx;
    QPalette m_startPalette; // the platform theme's, before any test changes it
    // Kept by name, not by pointer, because QApplication::setStyle deletes the style it replaces;
    // cleanup() creates a new one from the name.
    QString m_startStyle;

    // Brings the main window into a state that shows each kind of text, measuring as it goes, so
    // the order of the steps matters. A failed QVERIFY or QCOMPARE returns from this helper only;
    // readable() still logs the figures gathered so far.
    void measureMain(MainWindowHarness& h, Measures& m)
    {
        TfrmMain& w = h.w();
        QAbstractItemView* lvMain = w.softwareList();
        const SoftwareListModel* model = w.softwareModel();
        // CD 1 gets DOOM (9.5 Mb) and a capacity of 20 Mb: ADOBE DOCS (10 Mb)
        // fits, Doom (700 Mb) is too large, DOOM is in italics, alpha is selected.
        h.add({RowDOOM});
        // The old text is selected first so that the typed 20 replaces it instead of being added
        // to it. With DOOM on the CD, ADOBE DOCS brings the total to 9.5 + 10 = 19.5 Mb, just
        // under 20, while Doom would go far beyond.
        auto* capacity = h.named<QLineEdit>("efCapacity");
        capacity->selectAll();
        QTest::keyClicks(capacity, "20");
        h.selectSoftware({RowAlpha});
        // Confirms the marks before measuring. Were the sizes in the catalogue to change, the test
        // would stop here rather than measure a plain row under the name of a grey or italic one.
        QCOMPARE(model->markAt(RowAdobe), SoftwareListModel::Mark::None);
        QCOMPARE(model->markAt(RowDoom), SoftwareListModel::Mark::TooLarge);
        QCOMPARE(model->markAt(RowDOOM), SoftwareListModel::Mark::OnCD);
        m.cell(QStringLiteral("text"), lvMain, model->index(RowAdobe, SoftwareListModel::Size), kText);
        m.cell(QStringLiteral("selected"), lvMain, model->index(RowAlpha, SoftwareListModel::Size), kText);
        m.cell(QStringLiteral("italic, on the CD"), lvMain, model->index(RowDOOM, SoftwareListModel::Size), kText);
        m.cell(QStringLiteral("grey, does not fit"), lvMain, model->index(RowDoom, SoftwareListModel::Size), kMark);

        QTreeView* lvCateg = w.categoryList();
        // Row 0 is taken to be the selected category and row 1 an unselected one; nothing in this
        // method selects either.
        m.cell(QStringLiteral("selected"), lvCateg, lvCateg->model()->index(0, 0), kText);
        m.cell(QStringLiteral("text"), lvCateg, lvCateg->model()->index(1, 0), kText);

        // alpha's comments.
        auto* comments = h.named<QPlainTextEdit>("memComments");
        QVERIFY(comments);
        // Waits, with the event loop running, until the comments have arrived. An empty field
        // would be measured as nothing drawn.
        QTRY_VERIFY(!comments->toPlainText().isEmpty());
        m.check(QStringLiteral("memComments text"), comments->viewport()->grab().toImage(), kText);

        // CD 1 in list and tree.
        QTreeView* lvCD = h.list(0);
        // The empty selection comes first so that row 0 is measured as plain text, and only then
        // is the same row selected and measured again.
        h.cds().selectRows(0, {});
        m.cell(QStringLiteral("text"), lvCD, lvCD->model()->index(0, 0), kText);
        h.cds().selectRows(0, {0});
        m.cell(QStringLiteral("selected"), lvCD, lvCD->model()->index(0, 1), kText);
        h.click("btnTree");
        QTreeView* tvCD = h.tree(0);
        const CDNode* root = h.cd(0).tree.root();
        const CDNode* doom = h.childNamed(root, "DOOM");
        QVERIFY(doom);
        auto* treeModel = h.cds().cdSet().treeModel(0);
        // A view without an icon size of its own returns an invalid one, and 16 is assumed then.
        // With the 6 added below, the first 22 pixels of the node are left out, so the icon's
        // colours do not pass for text.
        const int icon = tvCD->iconSize().isValid() ? tvCD->iconSize().width() : 16;
        // While DOOM is selected the root is measured unselected. Selecting the root afterwards
        // frees DOOM, which can then be measured as a plain node.
        h.selectNode(doom);
        m.cell(QStringLiteral("selected software node"), tvCD, treeModel->indexForNode(doom), kText, icon + 6);
        // The root's fixed red is a mark of its kind.
        m.cell(QStringLiteral("root node"), tvCD, treeModel->indexForNode(root), kMark, icon + 6);
        h.selectNode(root);
        m.cell(QStringLiteral("software node"), tvCD, treeModel->indexForNode(doom), kText, icon + 6);

        m.captions(&w, {"gbSoftware", "gbCategory", "gbComments", "gbVolumeLabel", "gbCapacity", "gbClientName"});
    }

    // Searches for titles with "D" and measures one selected and one plain result, which is why at
    // least two rows must be found.
    void measureFind(MainWindowHarness& h, Measures& m)
    {
        QPointer<TfrmFind> find = openFindWindow(h);
        QVERIFY(find);
        auto* title = find->findChild<QLineEdit*>(QStringLiteral("efTitle"));
        QTest::keyClicks(title, "D");
        QTest::keyClick(title, Qt::Key_Return);
        QAbstractItemView* results = find->resultsList();
        QVERIFY(results->model()->rowCount() >= 2);
        select(results, 0);
        m.cell(QStringLiteral("selected"), results, results->model()->index(0, FindResultsModel::Size), kText);
        m.cell(QStringLiteral("text"), results, results->model()->index(1, FindResultsModel::Size), kText);
        m.captions(find, {"gbTitle", "rgType", "gbResults"});
        find->close();
    }

    // The two rows are the melodies initTestCase() gives to software 1: one is measured selected,
    // the other plain.
    void measureMelodies(MainWindowHarness& h, Measures& m)
    {
        auto* melodies = openMelodyWindow(h);
        QVERIFY(melodies);
        auto* list = melodies->findChild<QAbstractItemView*>(QLatin1String(kMelodyListName));
        QVERIFY(list && list->model()->rowCount() == 2);
        select(list, 0);
        m.cell(QStringLiteral("selected"), list, list->model()->index(0, 1), kText);
        m.cell(QStringLiteral("text"), list, list->model()->index(1, 1), kText);
        m.captions(melodies, {"gbMelodies"});
        melodies->close();
    }

    // The Info window is modal, so the click on its button does not return until the window
    // closes. The timer is therefore set before the click; it fires inside the dialog's own event
    // loop, measures the captions and closes the window. If no Info window is active by then,
    // `opened` stays false and the test fails.
    void measureInfo(MainWindowHarness& h, Measures& m)
    {
        bool opened = false;
        QTimer::singleShot(0, &h.w(), [&] {
            auto* info = qobject_cast<TfrmInfo*>(QApplication::activeModalWidget());
            if (!info)
                return;
            opened = true;
            m.captions(info, {"gbInfo", "gbRemarks"});
            info->close();
        });
        h.click("btnInfo");
        QVERIFY(opened);
    }

private slots:
    // Runs once: the catalogue is written here and every row opens the same folder. The album with
    // two melodies is added for the Melodies window.
    void initTestCase()
    {
        m_startPalette = QApplication::palette();
        m_startStyle = QApplication::style()->name();
        m_fx = std::make_unique<CatalogueFixture>();
        fillCDCatalogue(*m_fx);
        m_fx->addCategory(3, "Albums", 2)
            .addSoftware(1, "ABBA", 7000000, "CD09", 3)
            .addMelody(10, 1, "Song", 40000)
            .addMelody(11, 1, "Other song", 50000);
        QVERIFY(m_fx->write());
    }

    // Runs after every row, failed or skipped ones too. The palette follows the style, as in
    // readable(), so that it has the last word.
    void cleanup()
    {
        QApplication::setStyle(QStyleFactory::create(m_startStyle));
        QApplication::setPalette(m_startPalette);
    }

    // Five palettes times four windows make 20 rows, named like "dark, Find".
    void readable_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<Window>("window");
        const std::pair<const char*, Window> windows[] = {
            {"main", Window::Main}, {"Find", Window::Find}, {"Melodies", Window::Melodies}, {"Info", Window::Info}};
        for (const char* palette : {"light", "dark", "high contrast black", "high contrast white", "GTK theme"}) {
            for (const auto& [name, window] : windows)
                QTest::addRow("%s, %s", palette, name) << QString::fromLatin1(palette) << window;
        }
    }

    void readable()
    {
        QFETCH(QString, palette);
        QFETCH(Window, window);
        if (palette == QLatin1String("GTK theme")) {
            // The desktop's theme comes through a platform theme plugin, which
            // a windowing system has and the offscreen platform has not; run
            // with QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark under X to
            // measure it.
            if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
                !qgetenv("QT_QPA_PLATFORMTHEME").startsWith("gtk"))
                QSKIP("no GTK platform theme here (the offscreen platform has none)");
        } else {
            // Fusion takes its colours from the palette, while a native style may draw with its
            // own. Without it the palettes set below might not reach the screen.
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            if (palette == QLatin1String("light"))
                QApplication::setPalette(lightPalette());
            else if (palette == QLatin1String("dark"))
                QApplication::setPalette(darkPalette());
            else if (palette == QLatin1String("high contrast black"))
                QApplication::setPalette(highContrast(Qt::black, Qt::white, QColor(26, 235, 255), Qt::black));
            else
                QApplication::setPalette(highContrast(Qt::white, Qt::black, QColor(55, 0, 110), Qt::white));
        }

        // Made only after style and palette are set, so the windows are built under the colours to
        // be measured.
        MainWindowHarness h(m_fx->folder());
        Measures m;
        switch (window) {
        case Window::Main:
            measureMain(h, m);
            break;
        case Window::Find:
            measureFind(h, m);
            break;
        case Window::Melodies:
            measureMelodies(h, m);
            break;
        case Window::Info:
            measureInfo(h, m);
            break;
        }
        // Logged before the verdict, so the figures of passing rows can be read too.
        for (const QString& line : std::as_const(m.figures))
            qInfo("%s | %s", qPrintable(palette), qPrintable(line));
        // Everything that fell short is reported together, one line each, instead of stopping at
        // the first.
        QVERIFY2(m.failures.isEmpty(), qPrintable(m.failures.join(u'\n')));
    }
};

QTEST_MAIN(TestReadableColours)
#include "tst_readablecolours.moc"
