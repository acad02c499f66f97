// The Info window over a fixture catalogue, and the main window's Info
// command that opens it modally.
#include "gui/common/widgetstyle.h"
#include "gui/main/mainwindow.h"
#include "gui/windows/infowindow.h"
#include "tests/readers/documentdump.h"
#include "tests/support/core/fixture.h"
#include "tests/support/gui/scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace lorvo;
using namespace lorvo::test;

namespace {

// Object names of the six value labels, in the order of the lines in info.txt. The expected lists,
// the captions and the hints in formLayout are matched to them by index, so all of them must keep
// this order.
const char* const kNames[6] = {"own", "adr", "em", "webp", "tel", "version"};
// A raw string, so the backslashes reach the RTF reader as they stand. The inner group limits the
// bold to the word "here".
const QByteArray kRemarks = R"({\rtf1 Remarks {\b here}})";
// The same document as describe() writes it: a formatted run stands in brackets, with its
// attributes after the bar, here b for bold.
const QString kRemarksShown = QStringLiteral("Remarks [here|b]");

// Collects the label texts in the order of kNames, so that one compare covers the whole window,
// order included.
QStringList values(const TfrmInfo& form)
{
    QStringList out;
    for (const char* name : kNames)
        out << form.value(name)->text();
    return out;
}

// Expected values for the cases in which info.txt cannot be read and all the labels show the same
// text.
QStringList sixTimes(const char* text)
{
    return QStringList(6, QString::fromLatin1(text));
}

// What the labels show when a test leaves the fixture's info.txt as it is.
const QStringList kDefaultValues = {QStringLiteral("Test Owner"),        QStringLiteral("1 Test Street"),
                                    QStringLiteral("owner@example.com"), QStringLiteral("www.example.com"),
                                    QStringLiteral("555 0100"),          QStringLiteral("1.0")};

// Goes through the top-level widgets without asking whether they are visible, so a box that exists
// but is hidden counts as well.
bool messageBoxShown()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(w))
            return true;
    }
    return false;
}

// What the test saw of an Info window while it was open.
struct Seen {
    // Stays 0 when no Info window was the active modal widget. The tests compare it with 1 first,
    // because the other fields mean nothing otherwise.
    int windows = 0;
    bool modal = false;
    QWidget* parent = nullptr;
    QString caption;
    QStringList values;
    QString remarks;
    // Turns null when the window is destroyed, which lets the caller check after the command that
    // the closed window is gone.
    QPointer<TfrmInfo> form;
};

// Clicks Info on the main window; inside the window's own modal loop, notes
// what it shows and closes it as the window frame would.
Seen clickInfo(TfrmMain& main)
{
    Seen seen;
    // Queued before the command is triggered, so it fires in the first event loop that runs, the
    // window's modal loop. Code placed after trigger() would come too late: by then the window has
    // been closed.
    QTimer::singleShot(0, &main, [&seen] {
        auto* form = qobject_cast<TfrmInfo*>(QApplication::activeModalWidget());
        if (!form)
            return;
        ++seen.windows;
        seen.modal = form->isModal() && form->isVisible();
        seen.parent = form->parentWidget();
        seen.caption = form->windowTitle();
        // The texts are copied out now, since the window no longer exists when the caller looks at
        // them.
        seen.values = values(*form);
        seen.remarks = describe(*form->remarks()->document());
        seen.form = form;
        form->close();
    });
    // Never hang the suite if the window was not closed.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        // Searches all top-level widgets and not just the active modal one, so an Info window is
        // closed even when something else has become the active modal widget.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<TfrmInfo*>(w))
                form->close();
        }
    });
    // The guard is a local object and stops when clickInfo returns, so its five seconds can run
    // out only while trigger() is still blocked.
    guard.start(5000);
    QAction* info = main.findChild<QAction*>(QStringLiteral("btnInfo"));
    if (info && info->isEnabled())
        info->trigger();
    return seen;
}

} // namespace

// Each test writes a catalogue of its own and opens its windows on that folder, so the tests do
// not depend on one another. A slot ending in _data supplies the rows for the slot of the same
// name.
class TestInfoWindow : public QObject {
    Q_OBJECT
private slots:
    void formLayout();
    void infoLines_data();
    void infoLines();
    void eachStepOnItsOwn_data();
    void eachStepOnItsOwn();
    void longLineKeepsWindowSize();
    void remarksOpenAtTheTop();
    void remarksShowNoCaret();
    void infoCommandOpensModalWindow();
    void otherWorkingFolder();
};

void TestInfoWindow::formLayout()
{
    CatalogueFixture fx;
    fx.appendRawBytes(QStringLiteral("Remarks.rtf"), kRemarks);
    QVERIFY(fx.write());
    // Made on the heap because closing destroys the window; the QPointer lets the last step of
    // this test see that happen.
    QPointer<TfrmInfo> form = new TfrmInfo(Catalogue(fx.folder()));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    QCOMPARE(form->objectName(), QStringLiteral("frmInfo"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Info"));
    QVERIFY(form->width() >= 640 && form->height() >= 480);
    QVERIFY(form->minimumWidth() >= 640 && form->minimumHeight() >= 480);
    if (QScreen* screen = form->screen()) {
        // The distance is the sum of both offsets, which leaves room for rounding in the two
        // centres: (1,1) and (2,0) pass, (2,1) fails.
        const QPoint off = form->frameGeometry().center() - screen->availableGeometry().center();
        QVERIFY2(off.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
    }

    QStringList groups;
    for (QGroupBox* g : form->findChildren<QGroupBox*>())
        groups << g->title();
    QCOMPARE(groups, QStringList({QStringLiteral("Info"), QStringLiteral("Remarks")}));
    // The look of the other windows: the 8-point window face for the values and the remarks.
    for (const char* name : {"own", "version", "rem"}) {
        QWidget* control = form->findChild<QWidget*>(QLatin1String(name));
        // pointSize() is -1 for a font that was set in pixels, so such a font fails here too.
        QVERIFY2(control && control->font().pointSize() == 8, name);
        // QFontInfo names the font really used. On a machine without the wanted face both sides
        // fall back to the same substitute and still agree.
        QCOMPARE(QFontInfo(control->font()).family(), QFontInfo(windowFont()).family());
    }

    const char* captions[6] = {"Owner:", "Address:", "Mail:", "Web:", "Phone:", "Version:"};
    const char* hints[6] = {"Database Owner",   "Address",   "E - Mail Address",
                            "Web Page Address", "Telephone", "Database Version"};
    auto* panel = form->findChild<QLabel*>(QStringLiteral("StatusBarPanel0"));
    QVERIFY(panel);
    for (int i = 0; i < 6; ++i) {
        QLabel* value = form->findChild<QLabel*>(QLatin1String(kNames[i]));
        // The lookup by object name and the accessor must lead to the same label.
        QVERIFY2(value && value == form->value(kNames[i]), kNames[i]);
        QCOMPARE(value->toolTip(), QLatin1String(hints[i]));
        // Plain text keeps markup in info.txt from being rendered; the row "markup is shown as
        // text" in infoLines_data depends on it.
        QCOMPARE(value->textFormat(), Qt::PlainText);
        QLabel* caption = nullptr;
        // A caption knows its buddy but a value does not know its caption, so all labels are
        // searched for the one that points here.
        for (QLabel* l : form->findChildren<QLabel*>()) {
            if (l->buddy() == value)
                caption = l;
        }
        QVERIFY2(caption, kNames[i]);
        QCOMPARE(caption->text(), QLatin1String(captions[i]));

        // The status bar shows the hint of the label under the mouse.
        QEnterEvent enter(QPointF(1, 1), value->mapToGlobal(QPointF(1, 1)), value->mapToGlobal(QPointF(1, 1)));
        // sendEvent delivers at once, so the panel already has its new text when the next line
        // reads it, and the real mouse is not involved.
        QApplication::sendEvent(value, &enter);
        QCOMPARE(panel->text(), QLatin1String(hints[i]));
    }

    QTextEdit* rem = form->findChild<QTextEdit*>(QStringLiteral("rem"));
    QVERIFY(rem && rem == form->remarks());
    QVERIFY(rem->isReadOnly());
    QCOMPARE(rem->toolTip(), QStringLiteral("Remarks"));
    QCOMPARE(rem->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(rem->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(describe(*rem->document()), kRemarksShown);
    // Typing changes nothing.
    rem->setFocus();
    QTest::keyClicks(rem, QStringLiteral("xyz"));
    QCOMPARE(describe(*rem->document()), kRemarksShown);

    // Closing destroys the window.
    form->close();
    // The destruction may have to wait for the event loop, so the check keeps that loop running
    // until the pointer is null or the time is up.
    QTRY_VERIFY(form.isNull());
}

void TestInfoWindow::infoLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    auto row = [](const char* name, const QByteArray& file, const QStringList& expected) {
        QTest::newRow(name) << file << expected;
    };
    const QString none = QStringLiteral("None");
    row("seven lines", "Owner\r\nStreet 1\r\nmail@x.org\r\nwww.x.org\r\n555\r\nV 2.0\r\n700\r\n",
        {"Owner", "Street 1", "mail@x.org", "www.x.org", "555", "V 2.0"});
    row("empty address shows None", "Owner\r\n\r\nmail\r\nweb\r\nphone\r\nv\r\n700\r\n",
        {"Owner", none, "mail", "web", "phone", "v"});
    row("empty owner and version stay empty", "\r\naddr\r\nmail\r\nweb\r\nphone\r\n\r\n700\r\n",
        {"", "addr", "mail", "web", "phone", ""});
    row("lines 2 to 5 empty", "Owner\r\n\r\n\r\n\r\n\r\nv\r\n", {"Owner", none, none, none, none, "v"});
    row("four lines", "O\r\nA\r\nM\r\nW\r\n", {"O", "A", "M", "W", none, ""});
    // Three blanks are not an empty line: nothing is trimmed before the test for None.
    row("blanks are shown as read", "O\r\n   \r\nM\r\nW\r\nT\r\nV\r\n", {"O", "   ", "M", "W", "T", "V"});
    row("LF line ends, no final line end", "O\nA\nM\nW\nT\nV", {"O", "A", "M", "W", "T", "V"});
    // The bytes are read as Windows-1252, where E9 is é and 80 is the euro sign; in Latin-1 the
    // byte 80 would be a control character.
    row("8-bit characters", "Caf\xe9 \x80\r\nA\r\nM\r\nW\r\nT\r\nV\r\n",
        {QString::fromUtf8("Café €"), "A", "M", "W", "T", "V"});
    row("markup is shown as text", "<b>Owner</b>\r\nA\r\nM\r\nW\r\nT\r\nV\r\n",
        {"<b>Owner</b>", "A", "M", "W", "T", "V"});
    row("lines after the sixth unused", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n",
        {"1", "2", "3", "4", "5", "6"});
    row("empty file", "", {"", none, none, none, none, ""});
}

void TestInfoWindow::infoLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    CatalogueFixture fx;
    // Replaces the whole file byte by byte, so the line ends and absent lines of the row stay
    // exactly as given. It has to come before write().
    fx.fileBytes(QStringLiteral("info.txt")) = file;
    QVERIFY(fx.write());
    QPointer<TfrmInfo> form = new TfrmInfo(Catalogue(fx.folder()));
    // The window has not been shown, so the constructor alone must have read the file.
    QCOMPARE(values(*form), expected);
    delete form;
}

void TestInfoWindow::eachStepOnItsOwn_data()
{
    QTest::addColumn<QString>("info");    // "file", "missing", "folder"
    QTest::addColumn<QString>("remarks"); // "file", "missing", "folder", "damaged"
    QTest::addColumn<QStringList>("expectedValues");
    QTest::addColumn<QString>("expectedRemarks");
    const QString file = QStringLiteral("file"), missing = QStringLiteral("missing"), folder = QStringLiteral("folder");
    QTest::newRow("both files") << file << file << kDefaultValues << kRemarksShown;
    QTest::newRow("no info.txt") << missing << file << sixTimes("???") << kRemarksShown;
    QTest::newRow("info.txt unreadable") << folder << file << sixTimes("???") << kRemarksShown;
    // An empty document is expected here; QString compares null and empty as equal, so QString()
    // serves for it.
    QTest::newRow("no Remarks.rtf") << file << missing << kDefaultValues << QString();
    QTest::newRow("Remarks.rtf unreadable") << file << folder << kDefaultValues << QString();
    // The file ends inside two open groups. The text read up to there is kept with the bold and
    // italic then in force.
    QTest::newRow("Remarks.rtf damaged") << file << QStringLiteral("damaged") << kDefaultValues
                                         << QStringLiteral("Remarks [he|b i]");
    QTest::newRow("neither") << missing << missing << sixTimes("???") << QString();
}

void TestInfoWindow::eachStepOnItsOwn()
{
    QFETCH(QString, info);
    QFETCH(QString, remarks);
    QFETCH(QStringList, expectedValues);
    QFETCH(QString, expectedRemarks);
    CatalogueFixture fx;
    if (remarks == QLatin1String("file"))
        fx.appendRawBytes(QStringLiteral("Remarks.rtf"), kRemarks);
    else if (remarks == QLatin1String("damaged"))
        fx.appendRawBytes(QStringLiteral("Remarks.rtf"), R"({\rtf1 Remarks {\b {\i he)");
    // Left out for "folder" as well, since a folder cannot be created where a file of that name
    // already stands.
    if (info != QLatin1String("file"))
        fx.omitFile(QStringLiteral("info.txt"));
    QVERIFY(fx.write());
    // A folder under the file's name exists but cannot be read as a file. This gives an unreadable
    // file without touching access rights, and must follow write().
    if (info == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("info.txt"))));
    if (remarks == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(fx.path(QStringLiteral("Remarks.rtf"))));

    QPointer<TfrmInfo> form = new TfrmInfo(Catalogue(fx.folder()));
    QCOMPARE(values(*form), expectedValues);
    QCOMPARE(describe(*form->remarks()->document()), expectedRemarks);
    // A failed read shows only in the labels or the empty remarks; the user is not interrupted by
    // a box.
    QVERIFY(!messageBoxShown());
    delete form;
}

void TestInfoWindow::longLineKeepsWindowSize()
{
    CatalogueFixture fx;
    QList<QByteArray> lines = CatalogueFixture::defaultInfoLines();
    // Far wider than the window, so a label that asked for the width of its text would push the
    // window beyond 640 pixels.
    lines[0] = QByteArray(4000, 'W');
    fx.setInfoLines(lines);
    QVERIFY(fx.write());
    QPointer<TfrmInfo> form = new TfrmInfo(Catalogue(fx.folder()));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->value("own")->text().size(), 4000);
    QCOMPARE(form->size(), QSize(640, 480));
    delete form;
}

void TestInfoWindow::remarksOpenAtTheTop()
{
    CatalogueFixture fx;
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 200; ++i)
        rtf += "Paragraph " + QByteArray::number(i) + "\\par ";
    fx.appendRawBytes(QStringLiteral("Remarks.rtf"), rtf + "}");
    QVERIFY(fx.write());
    QPointer<TfrmInfo> form = new TfrmInfo(Catalogue(fx.folder()));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QTextEdit* rem = form->remarks();
    // There are 200 \par marks and 200 blocks: the last mark before the closing brace does not
    // leave an empty block behind.
    QCOMPARE(rem->document()->blockCount(), 200);
    // Without something to scroll, the value 0 checked next would prove nothing.
    QVERIFY(rem->verticalScrollBar()->maximum() > 0);
    QCOMPARE(rem->verticalScrollBar()->value(), 0);
    QCOMPARE(rem->textCursor().position(), 0);
    delete form;
}

// With the focus in the remarks and the cursor moved by a key, what is painted
// is what was painted without the focus, over more than a blink of the caret;
// the keys still select.
void TestInfoWindow::remarksShowNoCaret()
{
    CatalogueFixture fx;
    fx.appendRawBytes(QStringLiteral("Remarks.rtf"), kRemarks);
    QVERIFY(fx.write());
    QPointer<TfrmInfo> form = new TfrmInfo(Catalogue(fx.folder()));
    form->show();
    form->activateWindow();
    // Waits for the window to be active and not merely exposed, because a widget gets the keyboard
    // focus only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTextEdit* rem = form->remarks();
    rem->clearFocus();
    QVERIFY(!rem->hasFocus());
    const QImage withoutFocus = rem->viewport()->grab().toImage();
    rem->setFocus();
    QTRY_VERIFY(rem->hasFocus());
    QTest::keyClick(rem, Qt::Key_Right);
    // Shows that the key reached the widget and moved the cursor, so an unchanged picture below is
    // not due to a lost key.
    QCOMPARE(rem->textCursor().position(), 1);
    QElapsedTimer clock;
    clock.start();
    // The flash time may be 0 where blinking is switched off, hence the floor of 200. With 1000 ms
    // the loop below grabs for 1200 ms, with 0 for 400 ms, at steps of about 100 ms.
    const int blink = std::max(QGuiApplication::styleHints()->cursorFlashTime(), 200);
    do {
        QCOMPARE(rem->viewport()->grab().toImage(), withoutFocus);
        QTest::qWait(100);
    } while (clock.elapsed() < blink + 200);
    QTest::keyClick(rem, Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(rem->textCursor().hasSelection());
    delete form;
}

void TestInfoWindow::infoCommandOpensModalWindow()
{
    CatalogueFixture fx;
    fx.appendRawBytes(QStringLiteral("Remarks.rtf"), kRemarks);
    QVERIFY(fx.write());
    ScriptedDialogs dialogs;
    TfrmMain main(
        fx.folder(), dialogs, [] { return QDate(2024, 5, 1); }, nullptr, '.');
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Starting up has raised no dialog, so a call found at the end of the test would come from the
    // Info command.
    QVERIFY(dialogs.calls().isEmpty());

    const Seen first = clickInfo(main);
    QCOMPARE(first.windows, 1);
    QVERIFY(first.modal);
    QCOMPARE(first.parent, &main);
    QCOMPARE(first.caption, QStringLiteral("Info"));
    QCOMPARE(first.values, kDefaultValues);
    QCOMPARE(first.remarks, kRemarksShown);
    QVERIFY2(first.form.isNull(), "the closed window is destroyed");

    // Each click makes a new window that reads both files afresh.
    QList<QByteArray> lines = CatalogueFixture::defaultInfoLines();
    lines[0] = "New Owner";
    fx.setInfoLines(lines);
    fx.omitFile(QStringLiteral("Remarks.rtf"));
    QVERIFY(fx.write());
    const Seen second = clickInfo(main);
    QCOMPARE(second.windows, 1);
    QCOMPARE(second.values.first(), QStringLiteral("New Owner"));
    // The file is gone by now; text kept from the first window would show up here.
    QCOMPARE(second.remarks, QString());
    QVERIFY(second.form.isNull());
    QVERIFY(main.findChildren<TfrmInfo*>().isEmpty());
    QVERIFY(dialogs.calls().isEmpty());
}

// Guards against opening the two files by bare name: that would pick them up from the working
// folder, and the owner would read "Wrong" instead of the catalogue's values.
void TestInfoWindow::otherWorkingFolder()
{
    CatalogueFixture fx;
    fx.appendRawBytes(QStringLiteral("Remarks.rtf"), kRemarks);
    QVERIFY(fx.write());
    // Another folder with files of the same names is the working folder.
    QTemporaryDir other;
    QVERIFY(other.isValid());
    for (const char* name : {"info.txt", "Remarks.rtf"}) {
        QFile f(other.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("Wrong\r\n") == 7);
        QVERIFY(f.flush());
    }
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(other.path()));
    ScriptedDialogs dialogs;
    Seen seen;
    {
        // The inner scope ends the main window while the other folder is still the working folder.
        // The window is not shown here; the command works without that.
        TfrmMain main(
            fx.folder(), dialogs, [] { return QDate(2024, 5, 1); }, nullptr, '.');
        seen = clickInfo(main);
    }
    // The working folder belongs to the whole process. It is put back before the compares, because
    // a failed compare leaves the slot at once and the next test would start in the wrong folder.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(seen.windows, 1);
    QCOMPARE(seen.values, kDefaultValues);
    QCOMPARE(seen.remarks, kRemarksShown);
}

QTEST_MAIN(TestInfoWindow)
#include "tst_infowindow.moc"
