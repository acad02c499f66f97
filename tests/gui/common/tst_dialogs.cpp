#include "gui/common/dialogs.h"
#include "tests/support/gui/scripteddialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using lorvo::RealDialogs;
using lorvo::test::ScriptedDialogs;

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void qtFilter_data();
    void qtFilter();
    void scriptedAnswersInOrderAndFlagsUnqueued();
    void realMessageBoxes_data();
    void realMessageBoxes();
    void realAboutBox();
    void realConfirm_data();
    void realConfirm();
    void enterAnswersTheDefault_data();
    void enterAnswersTheDefault();
    void filterMatchesAnyCase();
    void realSaveAppendsSuffix();
    void realSaveAsksBeforeReplacing();
    void proposedSavePath_data();
    void proposedSavePath();
    void fileDialogsStartInLastFolder();
    void saveStartsInFolderOfProposal();

private:
    // Settings of the real dialogs, never the user's own.
    QTemporaryDir m_settingsDir;
    // One path for the whole class, so what one test stores is still there for the next unless
    // that test removes the file.
    QString settingsFile() const { return m_settingsDir.filePath(QStringLiteral("settings.ini")); }
};

void TestDialogs::qtFilter_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
#ifdef Q_OS_WIN
    QTest::newRow("saved cd") << "Saved CD (*.LRV)|*.lrv"
                              << "Saved CD (*.LRV) (*.lrv)";
#else
    // Each letter of the pattern becomes a pair such as [lL], because file names are matched
    // case-sensitively here. The description before the bar stays untouched.
    QTest::newRow("saved cd") << "Saved CD (*.LRV)|*.lrv"
                              << "Saved CD (*.LRV) (*.[lL][rR][vV])";
    // Bars separate descriptions from patterns, a semicolon between patterns becomes a blank, and
    // the pairs are joined with ";;". "*.*" has no letters and stays as it is.
    QTest::newRow("two pairs, pattern list") << "Pictures|*.jpg;*.jpeg|All|*.*"
                                             << "Pictures (*.[jJ][pP][gG] *.[jJ][pP][eE][gG]);;All (*.*)";
#endif
    // Without a bar the text passes through unchanged, so converting twice does no harm.
    QTest::newRow("already Qt form") << "Text (*.txt)"
                                     << "Text (*.txt)";
}

void TestDialogs::qtFilter()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(lorvo::toQtFilter(in), out);
}

void TestDialogs::scriptedAnswersInOrderAndFlagsUnqueued()
{
    ScriptedDialogs d;
    d.queueConfirm(true);
    d.queueInput(QStringLiteral("Games"));
    d.queueSaveFile(QStringLiteral("/tmp/a.lrv"));
    QVERIFY(d.confirm(nullptr, "Sure?"));
    QVERIFY(!d.confirm(nullptr, "Again?")); // nothing queued: No
    QCOMPARE(d.input(nullptr, "Dir", "Name", ""), std::optional<QString>(QStringLiteral("Games")));
    // With its queue empty, input() returns no value at all, which callers can tell apart from an
    // empty string.
    QCOMPARE(d.input(nullptr, "Dir", "Name", ""), std::nullopt);
    d.beep();
    QCOMPARE(d.saveFile(nullptr, "Save", "Saved CD (*.LRV)|*.lrv", "lrv", "CD.lrv"), QStringLiteral("/tmp/a.lrv"));
    QCOMPARE(d.lastProposedName(), QStringLiteral("CD.lrv"));
    QCOMPARE(d.openFile(nullptr, "Open", "f"), QString());
    QCOMPARE(d.kinds(), QStringList({"confirm", "confirm", "input", "input", "beep", "save", "open"}));
    QCOMPARE(d.texts("confirm"), QStringList({"Sure?", "Again?"}));
    // Three calls found nothing queued: the second confirm, the second input and the open. The
    // beep expects no answer and is not listed.
    const auto missed = d.unanswered();
    QCOMPARE(missed.size(), 3);
    QCOMPARE(missed[0].text, QStringLiteral("Again?"));
    QCOMPARE(missed[1].kind, QStringLiteral("input"));
    QCOMPARE(missed[2].kind, QStringLiteral("open"));
    // The opposite check to the one above: no queued answer was left unused.
    QCOMPARE(d.pendingAnswers(), 0);
    d.clear();
    QVERIFY(d.calls().isEmpty());
}

// Runs `check` on the modal box once it is shown, then closes it with `button`.
template <typename Box, typename Check> static void whenModal(Check check)
{
    // The zero timer fires inside the event loop that the dialog starts, so whenModal() must come
    // before the blocking call. The callback has to close the box itself, or that call never
    // returns. Capturing the test's locals by reference works because the test is still blocked
    // while the callback runs.
    QTimer::singleShot(0, [check] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        if (!box) {
            QFAIL("no modal box");
            return;
        }
        check(box);
    });
}

void TestDialogs::realMessageBoxes_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    // error() and warning() take no title, so theirs is fixed, while information() shows the one
    // it is given.
    QTest::newRow("error") << 0 << int(QMessageBox::Critical) << "Lorvo Client";
    QTest::newRow("warning") << 1 << int(QMessageBox::Warning) << "Lorvo Client";
    QTest::newRow("information") << 2 << int(QMessageBox::Information) << "About";
}

void TestDialogs::realMessageBoxes()
{
    QFETCH(int, which);
    QFETCH(int, icon);
    QFETCH(QString, title);
    // The checks in the callback run only if a box appears; this flag makes the test fail when
    // none did.
    bool seen = false;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        seen = true;
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->text(), QStringLiteral("Wrong Format !!!"));
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        box->button(QMessageBox::Ok)->click();
    });
    RealDialogs d;
    if (which == 0)
        d.error(nullptr, "Wrong Format !!!");
    else if (which == 1)
        d.warning(nullptr, "Wrong Format !!!");
    else
        d.information(nullptr, "About", "Wrong Format !!!");
    QVERIFY(seen);
}

// The About box keeps its text as given, links to the home page and shows
// Qt's own box on top of it without closing.
void TestDialogs::realAboutBox()
{
    // The markup must show up literally, which is why the plain text format is checked below as
    // well.
    const QString text = QStringLiteral("Lorvo Client\nVersion 1 <b>not bold</b>");
    bool seen = false;
    QString qtBoxTitle;
    bool stayedOpen = false;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        seen = true;
        QCOMPARE(box->windowTitle(), QStringLiteral("About Lorvo Client"));
        QCOMPARE(box->text(), text);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        // This is the object name Qt gives the label of a message box's informative text, where
        // the link sits apart from the main text.
        auto* link = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(link);
        QVERIFY(link->openExternalLinks());
        // The ampersand of the address is escaped in the HTML attribute, so "?a=1&b=2" appears as
        // "?a=1&amp;b=2".
        QVERIFY(link->text().contains(QStringLiteral("href=\"https://example.org/?a=1&amp;b=2\"")));
        QAbstractButton* aboutQt = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == QStringLiteral("About Qt"))
                aboutQt = b;
        }
        QVERIFY(aboutQt);
        // Scheduled before the click, because the click blocks until Qt's box closes. The first
        // timer closes that box, and the second then looks at whether the About box is still up.
        // The box pointer is captured by value since the second timer may run after the callback's
        // own parameter is gone.
        QTimer::singleShot(0, [&, box] {
            QWidget* qtBox = QApplication::activeModalWidget();
            qtBoxTitle = qtBox ? qtBox->windowTitle() : QString();
            if (qtBox)
                qtBox->close();
            QTimer::singleShot(0, [&, box] {
                stayedOpen = box->isVisible();
                box->button(QMessageBox::Ok)->click();
            });
        });
        aboutQt->click();
    });
    RealDialogs d(settingsFile());
    d.about(nullptr, QStringLiteral("About Lorvo Client"), text, QStringLiteral("https://example.org/?a=1&b=2"));
    QVERIFY(seen);
    QCOMPARE(qtBoxTitle, QStringLiteral("About Qt"));
    QVERIFY(stayedOpen);
}

void TestDialogs::realConfirm_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("expected");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void TestDialogs::realConfirm()
{
    QFETCH(int, button);
    QFETCH(bool, expected);
    whenModal<QMessageBox>([&](QMessageBox* box) {
        QCOMPARE(box->windowTitle(), QStringLiteral("Lorvo Client"));
        // The buttons are compared exactly, so an added Cancel would fail here.
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        box->button(QMessageBox::StandardButton(button))->click();
    });
    RealDialogs d;
    QCOMPARE(d.confirm(nullptr, "Are you sure to exit?"), expected);
}

void TestDialogs::enterAnswersTheDefault_data()
{
    QTest::addColumn<bool>("yesByDefault");
    QTest::newRow("confirm: Enter says No") << false;
    QTest::newRow("a question whose No loses work: Enter says Yes") << true;
}

void TestDialogs::enterAnswersTheDefault()
{
    QFETCH(bool, yesByDefault);
    // The key goes to the box and not to a particular button, so the default button decides the
    // answer. Expected and returned value are therefore the same flag.
    whenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    RealDialogs d;
    QCOMPARE(yesByDefault ? d.confirmYesByDefault(nullptr, "Restore?") : d.confirm(nullptr, "Exit?"), yesByDefault);
}

void TestDialogs::filterMatchesAnyCase()
{
    // Match as Qt's file dialog does: case-sensitively except on Windows,
    // whose file names ignore case anyway.
    const QString filter = lorvo::toQtFilter("Saved CD (*.LRV)|*.lrv");
    // The description contains parentheses too, so the part after the last "(" is taken and its
    // closing ")" dropped. "Saved CD (*.LRV) (*.[lL][rR][vV])" leaves "*.[lL][rR][vV]".
    const QString pattern = filter.section(QLatin1Char('('), -1).chopped(1);
#ifdef Q_OS_WIN
    const auto options = QRegularExpression::CaseInsensitiveOption;
#else
    const auto options = QRegularExpression::NoPatternOption;
#endif
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern), options);
    for (const char* name : {"a.lrv", "B.LRV", "c.Lrv", "d.lRV"})
        QVERIFY2(re.match(QLatin1String(name)).hasMatch(), name);
    // The pattern has to match the whole name: "e.lrvx" has one letter too many, and "lrv" lacks
    // the dot.
    for (const char* name : {"d.txt", "e.lrvx", "lrv"})
        QVERIFY2(!re.match(QLatin1String(name)).hasMatch(), name);
}

void TestDialogs::realSaveAppendsSuffix()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    whenModal<QFileDialog>([&](QFileDialog* fd) {
        QCOMPARE(fd->windowTitle(), QStringLiteral("Save CD"));
        QCOMPARE(fd->nameFilters(), QStringList(lorvo::toQtFilter("Saved CD (*.LRV)|*.lrv")));
        fd->selectFile(dir.filePath("mycd"));
        // accept() is protected in QFileDialog but public in QDialog. The cast only gives access;
        // the call is virtual and still runs the file dialog's own version, which adds the suffix.
        static_cast<QDialog*>(fd)->accept();
    });
    RealDialogs d(settingsFile());
    QCOMPARE(d.saveFile(nullptr, "Save CD", "Saved CD (*.LRV)|*.lrv", "lrv", QString()), dir.filePath("mycd.lrv"));
}

void TestDialogs::realSaveAsksBeforeReplacing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile existing(dir.filePath("old.lrv"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // An empty file is enough, as only its existence triggers the question.
    existing.close();
    bool asked = false;
    whenModal<QFileDialog>([&](QFileDialog* fd) {
        // The replace question is a nested modal box: answer No, then cancel.
        QTimer::singleShot(0, [&, fd] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            asked = box != nullptr;
            if (box)
                box->button(QMessageBox::No)->click();
            // After No the file dialog stays open, so a further timer cancels it; otherwise
            // saveFile() would not return.
            QTimer::singleShot(0, fd, &QFileDialog::reject);
        });
        fd->selectFile(dir.filePath("old.lrv"));
        static_cast<QDialog*>(fd)->accept();
    });
    RealDialogs d(settingsFile());
    // An empty string stands for a cancelled save, so the path that was refused must not come
    // back.
    QCOMPARE(d.saveFile(nullptr, "Save CD", "Saved CD (*.LRV)|*.lrv", "lrv", QString()), QString());
    QVERIFY(asked);
}

void TestDialogs::proposedSavePath_data()
{
    QTest::addColumn<QString>("cdFile");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    QTest::newRow("never saved") << ""
                                 << "Untitled1"
                                 << "Untitled1.lrv";
    // The folder comes from the CD's file and the name from the label; "old name" plays no part.
    QTest::newRow("folder of the CD's file") << "/data/cds/old name.lrv"
                                             << "GAMES 2024"
                                             << "/data/cds/GAMES 2024.lrv";
    QTest::newRow("refused characters") << ""
                                        << "A/B:C*D?\\"
                                        << "A_B_C_D__.lrv";
    QTest::newRow("control character") << "" << QStringLiteral("A\tB") << "A_B.lrv";
    // Dots and blanks are stripped from the end in any mixture, and the leading blank goes as
    // well, so " CD. . " becomes "CD".
    QTest::newRow("trailing dots and blanks") << ""
                                              << " CD. . "
                                              << "CD.lrv";
    QTest::newRow("nothing usable, no file") << ""
                                             << " .. "
                                             << "";
    // The trailing slash marks a folder without a file name, so the folder is still proposed when
    // the label is of no use. No bare ".lrv" is built.
    QTest::newRow("nothing usable, folder only") << "/data/cds/x.lrv"
                                                 << ""
                                                 << "/data/cds/";
}

void TestDialogs::proposedSavePath()
{
    QFETCH(QString, cdFile);
    QFETCH(QString, label);
    QFETCH(QString, expected);
    QCOMPARE(lorvo::proposedSavePath(cdFile, label), expected);
}

void TestDialogs::fileDialogsStartInLastFolder()
{
    QTemporaryDir first;
    QTemporaryDir second;
    QVERIFY(first.isValid() && second.isValid());
    // A folder remembered by an earlier test would otherwise take the place of the fallback read
    // next.
    QFile::remove(settingsFile());
    RealDialogs d(settingsFile());
    const QString fallback = d.startFolder();
    QVERIFY(QFileInfo(fallback).isDir());

    // Save: a bare name is proposed in the start folder. The folder chosen is
    // remembered only once the file is written.
    whenModal<QFileDialog>([&](QFileDialog* fd) {
        QCOMPARE(fd->directory().absolutePath(), QDir(fallback).absolutePath());
        QCOMPARE(QFileInfo(fd->selectedFiles().value(0)).fileName(), QStringLiteral("Untitled1.lrv"));
        fd->selectFile(first.filePath("one.lrv"));
        static_cast<QDialog*>(fd)->accept();
    });
    QCOMPARE(d.saveFile(nullptr, "Save CD", "Saved CD (*.LRV)|*.lrv", "lrv", "Untitled1.lrv"),
             first.filePath("one.lrv"));
    // saveFile() returned a path in the first folder, yet nothing is stored until fileUsed()
    // reports it. A save that fails to write thus leaves the start folder alone.
    QCOMPARE(d.startFolder(), fallback);
    d.fileUsed(first.filePath("one.lrv"));

    // Open starts there; the folder of the file opened is remembered.
    QFile file(second.filePath("two.lrv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    whenModal<QFileDialog>([&](QFileDialog* fd) {
        QCOMPARE(fd->directory().absolutePath(), QDir(first.path()).absolutePath());
        fd->selectFile(second.filePath("two.lrv"));
        static_cast<QDialog*>(fd)->accept();
    });
    QCOMPARE(d.openFile(nullptr, "Open CD", "Saved CD (*.LRV)|*.lrv"), second.filePath("two.lrv"));
    d.fileUsed(second.filePath("two.lrv"));

    // A new run of the program finds it; the settings hold nothing else.
    QCOMPARE(RealDialogs(settingsFile()).startFolder(), QDir(second.path()).absolutePath());
    QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).allKeys(), QStringList{QStringLiteral("lastFolder")});

    // A folder that went away is not offered.
    QVERIFY(second.remove());
    QCOMPARE(d.startFolder(), fallback);
}

void TestDialogs::saveStartsInFolderOfProposal()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Needed for the last check too: the file may exist at the end only if this dialog wrote it.
    QFile::remove(settingsFile());
    bool seen = false;
    whenModal<QFileDialog>([&](QFileDialog* fd) {
        seen = true;
        // A proposal with a path opens its own folder, ahead of the start folder that a bare name
        // would use.
        QCOMPARE(fd->directory().absolutePath(), QDir(folder.path()).absolutePath());
        QCOMPARE(fd->selectedFiles().value(0), folder.filePath("GAMES.lrv"));
        fd->reject();
    });
    RealDialogs d(settingsFile());
    QCOMPARE(d.saveFile(nullptr, "Save CD", "Saved CD (*.LRV)|*.lrv", "lrv", folder.filePath("GAMES.lrv")), QString());
    QVERIFY(seen);
    // A cancelled dialog remembers nothing.
    QVERIFY(!QFileInfo::exists(settingsFile()));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
