/*
 * Runs the details panel, its picture box and its full-screen window over a small catalogue on
 * disk, with scripted dialogs that record what would have been shown. The Panel fixture prepares
 * the catalogue, and start() writes it, builds the panel and finds its widgets, so a test must
 * call start() before using them. The tests then report selections or double clicks to the panel
 * and compare year, comments, picture and picture path, along with the dialogs recorded. Pictures
 * are single plain colours, so one pixel tells which file is shown. A full-screen window runs
 * modally, so a hook that closes it has to be installed before the double click that opens it.
 */
#include "gui/pictures/detailspanel.h"
#include "gui/pictures/fullscreen.h"
#include "gui/pictures/picturebox.h"
#include "tests/support/core/fixture.h"
#include "tests/support/gui/scripteddialogs.h"
#include "tests/support/gui/testjpeg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace lorvo;
using namespace lorvo::test;

namespace {

// Two colours far apart, so that the small shifts of JPEG compression cannot turn one into the
// other.
const QColor kPlaceholder = Qt::green;
const QColor kTitle = Qt::red;

// The real panel in a window of its own, over a small catalogue, with
// scripted dialogs; its widgets are found by name as a window would show them.
struct Panel {
    CatalogueFixture fx;
    ScriptedDialogs dialogs;
    QWidget window;
    // Declared after `window`, and so destroyed before it. The layout makes the panel a child of
    // the window, and a window destroyed first would delete the panel, leaving this pointer to
    // delete it a second time. The catalogue and the dialogs stand above both and outlive them.
    std::unique_ptr<DetailsPanel> panel;
    QLabel* lblYear = nullptr;
    QPlainTextEdit* memComments = nullptr;
    PictureBox* dbiPic = nullptr;

    // Only prepares the files; nothing is on disk until start(). A test can therefore still leave
    // a file out in between, as missingPlaceholder() does.
    Panel()
    {
        // One title for each case: 77 has a picture, 78 has none, and 79 has a file that is no
        // JPEG. Picture files are named after the software code. The \xe9 in the comments of 78 is
        // a single byte, which the panel must show as é.
        fx.addCategory(1, "Games")
            .addSoftware(77, "Seventy Seven", 7000000, "CD01", 1, 1999, "A fine game")
            .addSoftware(78, "No Picture", 120000, "CD02", 1, 2001, "Caf\xe9 edition")
            .addSoftware(79, "Broken Picture", 5000, "CD02", 1, 2005, "Damaged");
        fx.appendRawBytes("NoPic.jpg", encodeJpeg(solidImage(30, 40, kPlaceholder)));
        fx.appendRawBytes("77.jpg", encodeJpeg(solidImage(40, 60, kTitle)));
        fx.appendRawBytes("79.jpg", QByteArray("not a picture at all"));
    }
    // False when the catalogue cannot be written or a widget is not found. Tests check the result
    // because shown() and others use the pointers without a test for null.
    bool start()
    {
        if (!fx.write())
            return false;
        panel = std::make_unique<DetailsPanel>(Catalogue(fx.folder()), dialogs, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(panel.get());
        lblYear = panel->findChild<QLabel*>(QStringLiteral("lblYear"));
        memComments = panel->findChild<QPlainTextEdit*>(QStringLiteral("memComments"));
        dbiPic = panel->findChild<PictureBox*>(QStringLiteral("dbiPic"));
        window.show();
        return lblYear && memComments && dbiPic;
    }
    // The colour in the middle of the box, or an invalid colour for an empty box.
    QColor shown() const
    {
        // Needed apart from the colour itself: an invalid QColor gives black as its rgb(), so
        // shows() asks for validity first. An empty box thus shows neither the title's colour nor
        // the placeholder's.
        if (!dbiPic->hasPicture())
            return {};
        // Reads the image the box holds, not what it paints, so size and margins on screen play no
        // part.
        const QImage& img = dbiPic->image();
        return QColor(img.pixel(img.width() / 2, img.height() / 2));
    }
    bool shows(QColor c) const { return shown().isValid() && closeTo(shown().rgb(), c); }
    // Counts the full-screen windows opened from now on, closing each at once.
    int fullScreens = 0;
    // The hook gets the form before its event loop runs, so the rejection is queued and takes
    // effect once the loop has started. Tests that expect no window install it as well: one opened
    // by mistake is then counted and closed instead of blocking the suite.
    void closeFullScreenAtOnce()
    {
        panel->setFullScreenHook([this](TfrmFullScreen& form) {
            ++fullScreens;
            QTimer::singleShot(0, &form, &QDialog::reject);
        });
    }
};

} // namespace

class TestDetailsPanel : public QObject {
    Q_OBJECT
private slots:
    void pictureBoxFillsKeepingProportions();
    void titleWithPicture();
    void titleWithoutPicture();
    void selectionReactions_data();
    void selectionReactions();
    void categoryShowsPlaceholder();
    void titleNotFoundKeepsPanel();
    void missingMainFileKeepsPanel();
    void missingPlaceholder();
    void undecodableTitlePicture();
    void deletedPictureBeepsWrongFormat();
    void fullScreenCloses_data();
    void fullScreenCloses();
    void fullScreenReducesLargePicture();
};

// Checks the scaling by numbers, both enlarging and reducing, and then on painted pixels.
void TestDetailsPanel::pictureBoxFillsKeepingProportions()
{
    PictureBox box;
    QCOMPARE(box.objectName(), QStringLiteral("dbiPic"));
    // The figures below all follow from this size.
    QCOMPARE(box.size(), QSize(99, 134));
    QCOMPARE(box.cursor().shape(), Qt::PointingHandCursor);

    // 40 x 60 enlarged: height 134, width 40 * 134 / 60 = 89, centred.
    box.setImage(solidImage(40, 60, kTitle));
    // The height decides here, as filling the width of 99 would need 60 * 99 / 40 = 148 rows, more
    // than the 134 there are.
    const QRect r = box.pictureRect();
    QCOMPARE(r.height(), 134);
    // One pixel either way is left to rounding, since the exact width is 89.33.
    QVERIFY2(qAbs(r.width() - 89) <= 1, qPrintable(QString::number(r.width())));
    // Left and right margins must match. With a width of 89 and left at 5, right() is 93, as QRect
    // counts the last pixel inside, and 99 - 93 - 1 = 5.
    QVERIFY(qAbs(r.left() - (99 - r.right() - 1)) <= 1);

    const QImage painted = box.grab().toImage();
    // The centre and a point near the top left corner of the picture must have its colour, which
    // shows that it reaches the full height.
    QVERIFY(closeTo(painted.pixel(49, 67), kTitle, 4));
    QVERIFY(closeTo(painted.pixel(r.left() + 1, 2), kTitle, 4));
    QVERIFY(!closeTo(painted.pixel(1, 67), kTitle, 40)); // the margin left of the picture

    // A wide picture reduced: width 99, centred vertically.
    box.setImage(solidImage(990, 300, kTitle));
    // The width decides now: 300 * 99 / 990 = 30 rows, with (134 - 30) / 2 = 52 above them.
    QCOMPARE(box.pictureRect(), QRect(0, (134 - 30) / 2, 99, 30));

    // mouseDClick sends ordinary presses and releases too; the signal must still come just once.
    QSignalSpy spy(&box, &PictureBox::doubleClicked);
    QTest::mouseDClick(&box, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

void TestDetailsPanel::titleWithPicture()
{
    Panel p;
    QVERIFY(p.start());
    p.panel->ShowTitleDetails(77);
    QCOMPARE(p.lblYear->text(), QStringLiteral("1999"));
    QCOMPARE(p.memComments->toPlainText(), QStringLiteral("A fine game"));
    QVERIFY(p.shows(kTitle));
    QCOMPARE(p.panel->picturePath(), p.fx.path("77.jpg"));
    QVERIFY(p.dialogs.calls().isEmpty());

    // A double click on the box opens that picture full screen.
    bool opened = false;
    // Set before the double click, because mouseDClick returns only after the modal form has
    // closed. Escape is sent from a queued timer, once the form's loop is running.
    p.panel->setFullScreenHook([&](TfrmFullScreen& form) {
        opened = true;
        QTimer::singleShot(0, &form, [&form] { QTest::keyClick(&form, Qt::Key_Escape); });
        QTimer::singleShot(5000, &form, &QDialog::reject); // never hang the suite
    });
    QTest::mouseDClick(p.dbiPic, Qt::LeftButton);
    QVERIFY(opened);
    QVERIFY(p.dialogs.calls().isEmpty());
}

void TestDetailsPanel::titleWithoutPicture()
{
    Panel p;
    QVERIFY(p.start());
    // 77 comes first so that there is a picture and a path for 78 to replace; a panel that merely
    // left things alone would fail here.
    p.panel->ShowTitleDetails(77);
    p.panel->ShowTitleDetails(78);
    QCOMPARE(p.lblYear->text(), QStringLiteral("2001"));
    QCOMPARE(p.memComments->toPlainText(), QString::fromUtf8("Caf\u00e9 edition"));
    QVERIFY(p.shows(kPlaceholder));
    QVERIFY(p.panel->picturePath().isEmpty());

    // Without a picture of its own the title has an empty path, and a double click on the
    // placeholder does nothing: no window, no beep, no message.
    p.closeFullScreenAtOnce();
    QTest::mouseDClick(p.dbiPic, Qt::LeftButton);
    QCOMPARE(p.fullScreens, 0);
    QVERIFY(p.dialogs.calls().isEmpty());
}

// Starting from title 77 shown (year 1999, its picture), one selection change.
void TestDetailsPanel::selectionReactions_data()
{
    QTest::addColumn<QString>("source"); // "list", "cd", "tree"
    QTest::addColumn<int>("count");      // software list: rows selected; others: 0 none, 1 some
    QTest::addColumn<QByteArray>("id");  // the software code or the ID of the first row / node
    QTest::addColumn<QString>("comments");
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("titlePicture"); // 77.jpg still shown and PicturePath kept

    // A row ends in one of three ways. A title loads everything, as 78 does with its comments,
    // 2001 and the placeholder; or just the comments are cleared, while year and picture of 77
    // stay; or nothing changes, which is where `kept` stands.
    const QString kept = QStringLiteral("A fine game");
    QTest::newRow("list: one row") << "list" << 1 << QByteArray("78") << "Caf\u00e9 edition"
                                   << "2001" << false;
    // The code 78 is passed along, yet with two rows selected it must not be loaded.
    QTest::newRow("list: two rows") << "list" << 2 << QByteArray("78") << ""
                                    << "1999" << true;
    QTest::newRow("list: none") << "list" << 0 << QByteArray() << ""
                                << "1999" << true;
    QTest::newRow("cd list: title") << "cd" << 1 << QByteArray("S78") << "Caf\u00e9 edition"
                                    << "2001" << false;
    // The two views differ on purpose in this table: a melody keeps the comments in the CD list
    // and clears them in the tree, while an empty selection clears them in the list and keeps them
    // in the tree.
    QTest::newRow("cd list: melody") << "cd" << 1 << QByteArray("M45") << kept << "1999" << true;
    QTest::newRow("cd list: none") << "cd" << 0 << QByteArray() << ""
                                   << "1999" << true;
    QTest::newRow("tree: title") << "tree" << 1 << QByteArray("S78") << "Caf\u00e9 edition"
                                 << "2001" << false;
    QTest::newRow("tree: melody") << "tree" << 1 << QByteArray("M45") << ""
                                  << "1999" << true;
    QTest::newRow("tree: directory") << "tree" << 1 << QByteArray("D3") << ""
                                     << "1999" << true;
    QTest::newRow("tree: root") << "tree" << 1 << QByteArray("R") << ""
                                << "1999" << true;
    QTest::newRow("tree: none") << "tree" << 0 << QByteArray() << kept << "1999" << true;
}

void TestDetailsPanel::selectionReactions()
{
    QFETCH(QString, source);
    QFETCH(int, count);
    QFETCH(QByteArray, id);
    QFETCH(QString, comments);
    QFETCH(QString, year);
    QFETCH(bool, titlePicture);

    Panel p;
    QVERIFY(p.start());
    // Title 77 is loaded through the same entry point the software list uses, and checked, so that
    // "kept" below has something definite to refer to.
    p.panel->softwareListChanged(1, 77);
    QCOMPARE(p.panel->picturePath(), p.fx.path("77.jpg"));

    // The software list passes a bare code, hence toInt(), which gives 0 for the empty id. The CD
    // list and tree pass the id with its leading letter and only whether something is selected.
    if (source == "list")
        p.panel->softwareListChanged(count, id.toInt());
    else if (source == "cd")
        p.panel->cdListChanged(count > 0, id);
    else
        p.panel->cdTreeChanged(count > 0, id);

    QCOMPARE(p.memComments->toPlainText(), comments);
    QCOMPARE(p.lblYear->text(), year);
    // Checked both ways, so that an empty box or some third picture cannot pass for either.
    QCOMPARE(p.shows(kTitle), titlePicture);
    QCOMPARE(p.shows(kPlaceholder), !titlePicture);
    QCOMPARE(p.panel->picturePath(), titlePicture ? p.fx.path("77.jpg") : QString());
    QVERIFY(p.dialogs.calls().isEmpty());
}

// Showing the placeholder must also forget the path of the title before it, or a double click
// would open a picture that is no longer in the box.
void TestDetailsPanel::categoryShowsPlaceholder()
{
    Panel p;
    QVERIFY(p.start());
    p.panel->ShowTitleDetails(77);
    p.panel->showPlaceholder();
    QVERIFY(p.shows(kPlaceholder));
    QVERIFY(p.panel->picturePath().isEmpty());
    p.closeFullScreenAtOnce();
    p.panel->pictureDoubleClicked();
    QCOMPARE(p.fullScreens, 0);
    QVERIFY(p.dialogs.calls().isEmpty());
}

// A CD may name a title the catalogue does not have, here 999. The panel stays as it was and says
// nothing, unlike the unreadable file in the next test.
void TestDetailsPanel::titleNotFoundKeepsPanel()
{
    Panel p;
    QVERIFY(p.start());
    p.panel->ShowTitleDetails(77);
    p.panel->cdListChanged(true, "S999");
    QCOMPARE(p.lblYear->text(), QStringLiteral("1999"));
    QCOMPARE(p.memComments->toPlainText(), QStringLiteral("A fine game"));
    QVERIFY(p.shows(kTitle));
    QCOMPARE(p.panel->picturePath(), p.fx.path("77.jpg"));
    QVERIFY(p.dialogs.calls().isEmpty());
}

void TestDetailsPanel::missingMainFileKeepsPanel()
{
    Panel p;
    QVERIFY(p.start());
    p.panel->ShowTitleDetails(77);
    // The file is left out and the catalogue written again while the panel is already up, so the
    // failure comes at the next lookup and not at the start.
    p.fx.omitFile("Main.scl");
    QVERIFY(p.fx.write());
    p.panel->softwareListChanged(1, 78);
    // Exactly one message and no beep. This check comes first, since constFirst() below needs a
    // list that is not empty.
    QCOMPARE(p.dialogs.kinds(), QStringList{"error"});
    QVERIFY2(p.dialogs.texts("error").constFirst().contains("Main.scl"), qPrintable(p.dialogs.texts("error")[0]));
    QCOMPARE(p.lblYear->text(), QStringLiteral("1999"));
    QCOMPARE(p.memComments->toPlainText(), QStringLiteral("A fine game"));
    QVERIFY(p.shows(kTitle));
    QCOMPARE(p.panel->picturePath(), p.fx.path("77.jpg"));
}

void TestDetailsPanel::missingPlaceholder()
{
    Panel p;
    // Must come before start(), which writes the files.
    p.fx.omitFile("NoPic.jpg");
    QVERIFY(p.start());
    p.panel->ShowTitleDetails(77);
    // Reported with the file and the system's reason; the title picture is not looked for.
    QFile probe(p.fx.path("NoPic.jpg"));
    // Opening the same missing file here yields the system's own reason, so the expected text
    // holds in whatever language the system reports it.
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    QCOMPARE(p.dialogs.kinds(), QStringList{"error"});
    const QString text = p.dialogs.texts("error").constFirst();
    QVERIFY2(text.contains("NoPic.jpg") && text.contains(probe.errorString()), qPrintable(text));
    // The year is already that of 77 while the box is empty: the details are filled in even though
    // the placeholder could not be loaded.
    QCOMPARE(p.lblYear->text(), QStringLiteral("1999"));
    QVERIFY(!p.dbiPic->hasPicture());
    QVERIFY(p.panel->picturePath().isEmpty());
}

void TestDetailsPanel::undecodableTitlePicture()
{
    Panel p;
    QVERIFY(p.start());
    p.panel->ShowTitleDetails(77);
    // Year and placeholder are those of the new title, and the path of 77 is gone, so a picture
    // that cannot be decoded never leaves the previous one standing.
    p.panel->ShowTitleDetails(79);
    QCOMPARE(p.dialogs.kinds(), QStringList{"error"});
    const QString text = p.dialogs.texts("error").constFirst();
    QVERIFY2(text.contains("79.jpg") && text.contains("Not a JPEG file"), qPrintable(text));
    QCOMPARE(p.lblYear->text(), QStringLiteral("2005"));
    QVERIFY(p.shows(kPlaceholder));
    QVERIFY(p.panel->picturePath().isEmpty());
}

void TestDetailsPanel::deletedPictureBeepsWrongFormat()
{
    Panel p;
    QVERIFY(p.start());
    p.panel->ShowTitleDetails(77);
    // The box keeps its decoded image, but the full-screen window reads the file again from the
    // path, so removing it now makes only the double click fail.
    QVERIFY(QFile::remove(p.fx.path("77.jpg")));
    p.closeFullScreenAtOnce();
    p.panel->pictureDoubleClicked();
    QCOMPARE(p.fullScreens, 0);
    // kinds() is compared as a whole list, so the beep has to come before the message and nothing
    // may follow.
    QCOMPARE(p.dialogs.kinds(), QStringList({"beep", "error"}));
    QCOMPARE(p.dialogs.texts("error"), QStringList{"Wrong Format !!!"});
    // The panel is as it was.
    QVERIFY(p.shows(kTitle));
    QCOMPARE(p.panel->picturePath(), p.fx.path("77.jpg"));
    QCOMPARE(p.lblYear->text(), QStringLiteral("1999"));
    // The panel's own window is among them, so the loop below does look at something.
    QVERIFY(QApplication::topLevelWidgets().size() >= 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TfrmFullScreen*>(w));
}

void TestDetailsPanel::fullScreenCloses_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Escape") << "Escape" << true;
    QTest::newRow("Return") << "Return" << true;
    QTest::newRow("Enter (keypad)") << "Enter" << true;
    QTest::newRow("double click on picture") << "dclick picture" << true;
    QTest::newRow("double click on window") << "dclick window" << true;
    QTest::newRow("letter key") << "A" << false;
    QTest::newRow("space") << "Space" << false;
    QTest::newRow("single click") << "click" << false;
}

// Each row opens the form, performs one action and notes whether it is still there. The work is
// done in queued timers, because pictureDoubleClicked() does not return before the form closes.
void TestDetailsPanel::fullScreenCloses()
{
    QFETCH(QString, action);
    QFETCH(bool, closes);
    Panel p;
    QVERIFY(p.start());
    p.panel->ShowTitleDetails(77);

    bool opened = false, modal = false, stillOpen = false, guard = false;
    p.panel->setFullScreenHook([&](TfrmFullScreen& form) {
        opened = true;
        // Set before the checks below. A check that fails leaves the hook at once, so the action
        // is never queued, and only this timer then closes the form. A form closed this way is
        // reported through `guard`.
        QTimer::singleShot(5000, &form, [&] {
            guard = true;
            form.reject();
        });
        QCOMPARE(form.objectName(), QStringLiteral("frmFullScreen"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Full Screen"));
        QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(form.geometry(), p.window.screen()->availableGeometry());
        // The 40 x 60 picture at natural size, centred.
        const QRect r = form.image()->pictureRect();
        QCOMPARE(r.size(), QSize(40, 60));
        QCOMPARE(r.center(), form.rect().center());
        // Runs once the form's own event loop has started, which is also when it can be found as
        // the active modal widget.
        QTimer::singleShot(0, &form, [&] {
            modal = QApplication::activeModalWidget() == &form;
            if (action == "dclick picture")
                QTest::mouseDClick(form.image(), Qt::LeftButton, {}, form.image()->rect().center());
            else if (action == "dclick window")
                QTest::mouseDClick(&form, Qt::LeftButton, {}, QPoint(2, 2));
            else if (action == "click")
                QTest::mouseClick(form.image(), Qt::LeftButton);
            else if (action == "Escape")
                QTest::keyClick(&form, Qt::Key_Escape);
            else if (action == "Return")
                QTest::keyClick(&form, Qt::Key_Return);
            else if (action == "Enter")
                QTest::keyClick(&form, Qt::Key_Enter, Qt::KeypadModifier);
            else if (action == "Space")
                QTest::keyClick(&form, Qt::Key_Space);
            else
                QTest::keyClick(&form, Qt::Key_A);
            // Queued behind the action, so the form has had its chance to close. If it is still
            // open, Escape ends the modal loop. If the form is gone already, the timer goes with
            // it and `stillOpen` keeps its false, which is what a closing action expects.
            QTimer::singleShot(0, &form, [&] {
                stillOpen = form.isVisible();
                if (stillOpen)
                    QTest::keyClick(&form, Qt::Key_Escape);
            });
        });
    });
    p.panel->pictureDoubleClicked();
    QVERIFY(opened);
    QVERIFY(modal);
    QVERIFY(!guard);
    // For a letter key `closes` is false, so the form must still have been open; for Return it
    // must not.
    QCOMPARE(stillOpen, !closes);
    QVERIFY(p.dialogs.calls().isEmpty());
    // The window is gone once the double click is over.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TfrmFullScreen*>(w));
}

void TestDetailsPanel::fullScreenReducesLargePicture()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("big.jpg");
    QVERIFY(writeFile(path, encodeJpeg(solidImage(4000, 1000, kTitle))));
    TfrmFullScreen form;
    // An empty result means the picture was loaded. The form is never shown, so its size and the
    // picture's place must be settled without that.
    QVERIFY(form.loadPicture(path).isEmpty());
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QRect r = form.image()->pictureRect();
    // The picture is four times as wide as high: on an area 800 wide it takes 800 x 200. This
    // needs a screen narrower than 4000 pixels and high enough for a quarter of its width.
    QCOMPARE(r.width(), area.width());
    QVERIFY(qAbs(r.height() - area.width() / 4) <= 1);
    QCOMPARE(r.center().y(), form.rect().center().y());
    // Decoded smaller than full size, yet not smaller than shown.
    QVERIFY(form.image()->image().width() < 4000);
    // Fewer pixels than shown would mean a picture enlarged after decoding, and so blurred.
    QVERIFY(form.image()->image().width() >= r.width());
}

QTEST_MAIN(TestDetailsPanel)
#include "tst_detailspanel.moc"
