// Save, Save All, Open and dropped files on the CD widgets, with a fixture
// catalogue, scripted dialogs and a fixed clock.
#include "savedcdharness.h"

#include "core/text/codec.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

using namespace lorvo;
using lorvo::test::SavedCDHarness;

namespace {

// Both failure tests compare the whole text of the error box with this, so a change of wording in
// the command has to be made here too.
const QString kPermission = QStringLiteral("You have no permission to save it to this location !!!");
// The save dialog and the open dialog are both expected to offer exactly this filter.
const QString kFilter = QStringLiteral("Saved CD (*.LRV)|*.lrv");

// The expected box text for one title of a file that the catalogue does not have, with the title
// in double quotes as the file spells it.
QString skipText(const QString& title)
{
    return '"' + title + "\" will be skipped, because doesn't exist in the actual database !!!";
}

// Lines of a file, CR LF removed.
QList<QByteArray> fileLines(const QString& path)
{
    // A file that ends in a line break leaves an empty last piece: "a\r\nb\r\n" splits into "a\r",
    // "b\r" and "". That piece is dropped below, so indexes and counts match the real lines. A
    // file that cannot be read gives no lines at all, since an empty array splits into one empty
    // piece.
    QList<QByteArray> lines = SavedCDHarness::readFile(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A line without a CR is chopped by 0 and stays as it is, so a last line with no line break
    // keeps its final character.
    for (QByteArray& line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    return lines;
}

// Hidden entries and folders are listed too, so a temporary file left behind by a save shows up in
// a comparison. QDir sorts by name unless told otherwise, which lets tests compare with a fixed
// list.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

// Tests that need the window build their own SavedCDHarness as a local, so no CD, file or dialog
// log passes from one test to the next. The usual course is to fill a CD, queue the answers for
// the dialogs, run one command, and then compare the kinds of dialogs in order, the files in the
// temporary folder and the state of the CD. A snapshot taken before the command proves that
// nothing else moved.
class TestSavedCDCommands : public QObject {
    Q_OBJECT

private slots:
    void saveAsksOnceThenWritesToTheSameFile();
    void saveDialogCancelled();
    void capacityWarnings_data();
    void capacityWarnings();
    void emptyCDsWriteNothing();
    void saveAllWritesEveryCDAndKeepsTheStatusBar();
    void failedSaveKeepsTheFileName_data();
    void failedSaveKeepsTheFileName();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();

    void openRestoresTheCD_data();
    void openRestoresTheCD();
    void openCancelled();
    void wrongFormat_data();
    void wrongFormat();
    void damagedFileChangesNothing_data();
    void damagedFileChangesNothing();
    void titlesGoneFromTheCatalogue();
    void manyTitlesGoneGiveFewBoxes();
    void longClientSurvivesOpenAndSave();

    void drops_data();
    void drops();
    void extension_data();
    void extension();

    void roundTrip_data();
    void roundTrip();
};

// ---------------------------------------------------------------- save

void TestSavedCDCommands::saveAsksOnceThenWritesToTheSameFile()
{
    SavedCDHarness h;
    h.makeExample(0);
    // Rows in an order that is neither by title nor by CD name.
    h.clickColumn(0, CDListModel::Size); // Song, Alpha Tools, Big Suite
    // Bound once before the save; the checks further down read the CD's later state through this
    // reference.
    const DesignedCD& c = h.cd(0);
    h.controller->selectRows(0, {0}); // Song
    const QString path = h.outPath("example.lrv");
    h.dialogs.queueSaveFile(path);

    h.commands->save();

    // The capacity warning comes before the file dialog. The example holds 650.0 + 12.5 + 3.25 =
    // 665.75 Mb on a CD of 650, hence 15.75 over.
    QCOMPARE(h.dialogs.kinds(), QStringList({"beep", "warning", "save"}));
    QCOMPARE(h.dialogs.texts("warning"), QStringList{"Over = 15.75 Mb !!!"});
    QCOMPARE(h.dialogs.calls().last().title, QStringLiteral("Save CD"));
    QCOMPARE(h.dialogs.lastFilter(), kFilter);
    QCOMPARE(h.dialogs.lastDefaultSuffix(), QStringLiteral("lrv"));
    // Rows by CD name in the file, client from the field, date from the clock.
    QCOMPARE(SavedCDHarness::readFile(path), test::joinLines(test::exampleLines()));
    QCOMPARE(c.cdFileName, path);
    QCOMPARE(h.w.statusFilePanel->text(), path);
    // The list was sorted by size before the save and is by title after it, while the file has its
    // rows by CD name. Saving therefore sorts twice, and the size order does not come back.
    QCOMPARE(c.comparison, Comparison::Title);
    QCOMPARE(h.shownTitles(0), QStringList({"Alpha Tools", "Big Suite", "Song"}));
    // The selection belongs to the title and not to the position: Song was row 0 by size and is
    // row 2 by title. The test therefore looks up the title at the selected index.
    const std::vector<int> selected = h.controller->selectedRows(0);
    QCOMPARE(selected.size(), size_t(1));
    QCOMPARE(c.rows[size_t(selected.front())].title, QByteArray("Song"));

    // The second save writes to the same file without a dialog.
    h.dialogs.clear();
    // The blanks around the name must not reach the file, where the line is expected to read
    // "Client = Acme Ltd".
    h.w.efClient->setText("  Acme Ltd ");
    // The harness gave the commands a function that reads this field, so a new date counts from
    // the next save on without building the commands again.
    h.today = QDate(2005, 12, 24);
    h.commands->save();
    QCOMPARE(h.dialogs.kinds(), QStringList({"beep", "warning"}));
    const QList<QByteArray> lines = fileLines(path);
    // The day comes first: 24 cannot be a month, so swapped fields would be noticed.
    QCOMPARE(lines.value(1), QByteArray("Date (D/M/Y) = 24/12/2005"));
    QCOMPARE(lines.value(2), QByteArray("Client = Acme Ltd"));
    QCOMPARE(c.cdFileName, path);
    // The folder holds the one file and nothing else, so the second save left neither a second
    // copy nor a temporary file.
    QCOMPARE(filesIn(h.out.path()), QStringList{"example.lrv"});
}

void TestSavedCDCommands::saveDialogCancelled()
{
    SavedCDHarness h;
    h.makeExample(0);
    h.clickColumn(0, CDListModel::Size);
    const DesignedCD& c = h.cd(0);
    h.w.statusFilePanel->setText("shown before");
    // Taken after the click on the size column, so it holds that row order and comparison. A
    // cancelled save has to leave both alone, unlike a successful one, which ends by title, and a
    // failed one, which ends by CD name.
    const auto before = h.snapshot(0);
    h.dialogs.queueSaveFile(QString()); // Cancel

    h.commands->save();

    QCOMPARE(h.dialogs.kinds(), QStringList({"beep", "warning", "save"}));
    QVERIFY(filesIn(h.out.path()).isEmpty());
    QVERIFY(h.snapshot(0) == before);
    QVERIFY(c.cdFileName.isEmpty());
}

void TestSavedCDCommands::capacityWarnings_data()
{
    QTest::addColumn<char>("sep");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QList<QByteArray>>("sizes");
    QTest::addColumn<QString>("warning"); // empty: none

    QTest::newRow("over") << '.' << 650 << QList<QByteArray>{"650.0", "12.5", "3.25"} << "Over = 15.75 Mb !!!";
    // 651 - 650.0 leaves 1, written without a decimal part. A single free megabyte is enough for a
    // warning.
    QTest::newRow("one megabyte free") << '.' << 651 << QList<QByteArray>{"650.0"} << "Free = 1 Mb !!!";
    // 700 - (12.5 + 3.25) = 684.25, shown with the separator the harness was given.
    QTest::newRow("free with comma") << ',' << 700 << QList<QByteArray>{"12,5", "3,25"} << "Free = 684,25 Mb !!!";
    // 10.0001 - 10 = 0.0001: the fourth decimal has to survive the sum, or the CD would pass as
    // exactly full.
    QTest::newRow("over with comma") << ',' << 10 << QList<QByteArray>{"10,0001"} << "Over = 0,0001 Mb !!!";
    // 600.5 + 49.5 = 650, so nothing is free and nothing is over, and the save dialog comes up
    // without a warning before it.
    QTest::newRow("exactly full") << '.' << 650 << QList<QByteArray>{"600.5", "49.5"} << QString();
}

void TestSavedCDCommands::capacityWarnings()
{
    QFETCH(char, sep);
    QFETCH(int, capacity);
    QFETCH(QList<QByteArray>, sizes);
    QFETCH(QString, warning);

    SavedCDHarness h(sep, capacity);
    // One id for each size. No data row has more than three sizes; a longer list needs more ids
    // here, or the loop reads past the array.
    const char* ids[] = {"S7", "S12", "S3"};
    std::vector<CDRow> rows;
    for (qsizetype i = 0; i < sizes.size(); ++i)
        rows.push_back(SavedCDHarness::row("Title", sizes[i], "CD001", ids[i]));
    h.controller->addTitles(rows);
    // Adding titles raises no box even when they exceed the capacity, so the warning checked below
    // can come only from the save.
    QVERIFY(h.dialogs.calls().isEmpty());
    const QString path = h.outPath("cd.lrv");
    h.dialogs.queueSaveFile(path);

    h.commands->save();

    const QStringList expected = warning.isEmpty() ? QStringList{"save"} : QStringList{"beep", "warning", "save"};
    QCOMPARE(h.dialogs.kinds(), expected);
    QCOMPARE(h.dialogs.texts("warning"), warning.isEmpty() ? QStringList() : QStringList{warning});
    // A warning never stops the save.
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(h.cd(0).cdFileName, path);
}

// No dialog answer is queued, because both commands must pass over CDs without titles before they
// ask for anything.
void TestSavedCDCommands::emptyCDsWriteNothing()
{
    SavedCDHarness h;
    h.commands->save();
    h.commands->saveAll();
    QVERIFY(h.dialogs.calls().isEmpty());
    QVERIFY(filesIn(h.out.path()).isEmpty());
    for (int i = 0; i < 3; ++i)
        QVERIFY(h.cd(i).cdFileName.isEmpty());
}

void TestSavedCDCommands::saveAllWritesEveryCDAndKeepsTheStatusBar()
{
    SavedCDHarness h('.', 650);
    // CD 1 stays empty between two filled ones, so Save All has to skip it and still go on to CD
    // 2.
    const std::pair<int, const char*> filled[] = {{0, "ONE"}, {2, "THREE"}};
    for (const auto& [i, label] : filled) {
        // The label field and addTitles work on the current tab, so the tab has to be chosen
        // before either is used.
        h.w.pageControl->setCurrentIndex(i);
        h.w.efLabel->setText(label);
        // Exactly full, so no warning comes between the dialogs.
        h.controller->addTitles({SavedCDHarness::row("Zeta Game", "600.0", "CD004", "S3"),
                                 SavedCDHarness::row("Echo", "50.0", "CD005", "S4")});
    }
    QCOMPARE(h.current(), 2);
    // The window has one client field for all three CDs; it is set once and expected in both
    // files.
    h.w.efClient->setText("Shared Client");
    const QString shown = h.w.statusFilePanel->text();
    QVERIFY(shown.isEmpty());
    const QString one = h.outPath("one.lrv"), three = h.outPath("three.lrv");
    // The answers are used in the order they are queued, and Save All goes through the CDs by
    // index, so the first path belongs to CD 0 and the second to CD 2.
    h.dialogs.queueSaveFile(one);
    h.dialogs.queueSaveFile(three);

    h.commands->saveAll();

    QCOMPARE(h.dialogs.kinds(), QStringList({"save", "save"}));
    QCOMPARE(h.cd(0).cdFileName, one);
    QVERIFY(h.cd(1).cdFileName.isEmpty());
    QCOMPARE(h.cd(2).cdFileName, three);
    QCOMPARE(fileLines(one).value(3), QByteArray("Label = ONE"));
    QCOMPARE(fileLines(three).value(3), QByteArray("Label = THREE"));
    QCOMPARE(fileLines(one).value(2), QByteArray("Client = Shared Client"));
    QCOMPARE(fileLines(three).value(2), QByteArray("Client = Shared Client"));
    QCOMPARE(filesIn(h.out.path()), QStringList({"one.lrv", "three.lrv"}));
    QCOMPARE(h.current(), 2);
    QCOMPARE(h.w.statusFilePanel->text(), shown);
    // The titles were added with Zeta Game first; after the save they stand by title, as after a
    // single save.
    QCOMPARE(h.shownTitles(2), QStringList({"Echo", "Zeta Game"}));

    // Named CDs are written again without dialogs; the status bar still stays.
    h.dialogs.clear();
    // This text is neither of the two paths, so a panel refreshed by the save of any CD would
    // differ from it.
    h.w.statusFilePanel->setText("something else");
    h.commands->saveAll();
    QVERIFY(h.dialogs.calls().isEmpty());
    QCOMPARE(h.w.statusFilePanel->text(), QStringLiteral("something else"));
}

void TestSavedCDCommands::failedSaveKeepsTheFileName_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("folderIsFile");
    // A save does not create the folder it is pointed at: the path must still not exist
    // afterwards.
    QTest::newRow("folder does not exist") << "missing/cd.lrv" << false;
    QTest::newRow("folder is a regular file") << "plain.txt/cd.lrv" << true;
}

void TestSavedCDCommands::failedSaveKeepsTheFileName()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, folderIsFile);

    SavedCDHarness h;
    if (folderIsFile)
        QVERIFY(SavedCDHarness::writeFile(h.outPath("plain.txt"), "not a folder"));
    h.makeExample(0);
    h.w.statusFilePanel->setText("shown before");
    const QString path = h.outPath(relativePath);
    h.dialogs.queueSaveFile(path);

    h.commands->save();

    // The write is tried last, after the warning and the dialog, so its error closes the sequence.
    QCOMPARE(h.dialogs.kinds(), QStringList({"beep", "warning", "save", "error"}));
    QCOMPARE(h.dialogs.texts("error"), QStringList{kPermission});
    // The folder that could not be written to is not offered again.
    QVERIFY(h.dialogs.usedFiles().isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    // The CD takes the chosen name only once the file is written. Otherwise the next save would go
    // to the same bad path without asking.
    QVERIFY(h.cd(0).cdFileName.isEmpty());
    QCOMPARE(h.w.statusFilePanel->text(), QStringLiteral("shown before"));
    // A failed save leaves the rows by CD name, and the list shows that order.
    QCOMPARE(h.cd(0).comparison, Comparison::CDName);
    // By CD name the order is CD001, CD002, CD003. The sort back to title order that ends a
    // successful save is not reached here.
    QCOMPARE(h.shownTitles(0), QStringList({"Big Suite", "Alpha Tools", "Song"}));
    if (folderIsFile)
        QCOMPARE(SavedCDHarness::readFile(h.outPath("plain.txt")), QByteArray("not a folder"));
}

void TestSavedCDCommands::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    // This failure lies in the data: the size text cannot be turned into a number for the file,
    // and the message quotes it. The other row fails in the file system instead.
    QTest::newRow("size not a number") << "size"
                                       << "\"12.x\" is not a valid size in megabytes";
    QTest::newRow("read-only folder") << "read-only" << kPermission;
}

void TestSavedCDCommands::failedSaveKeepsTheOldFile()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);

    SavedCDHarness h;
    // A folder of its own, because the read-only case takes away its write permission while the
    // temporary folder around it stays as it is.
    const QString folder = h.outPath("saved");
    QVERIFY(QDir().mkpath(folder));
    QString path = folder + "/cd.lrv";
    h.makeExample(0);
    h.dialogs.queueSaveFile(path);
    h.commands->save();
    QVERIFY(!SavedCDHarness::readFile(path).isEmpty());
    QCOMPARE(h.w.statusFilePanel->text(), path);
    QCOMPARE(h.dialogs.usedFiles(), QStringList{path});
    if (failure == "read-only") {
        // The CD was saved under a name at the file system's length limit, so
        // the next save cannot create its temporary file beside it: a failure
        // that holds for every user, root included, on top of the read-only
        // folder below that stops an ordinary user.
        const QString longPath = folder + "/" + QString(246, QLatin1Char('c')) + ".lrv";
        // 246 letters and ".lrv" make 250 characters, which fits the usual limit of 255 for a file
        // name, so the copy itself works. A temporary name that adds more than five characters no
        // longer fits.
        QVERIFY(QFile::copy(path, longPath));
        QVERIFY(QFile::remove(path));
        path = longPath;
        // The CD has to be told of the move, or the next save would go to the old short path.
        h.setFileName(0, path);
        h.w.statusFilePanel->setText(path);
    }
    // Read after the move and before the CD is changed; the failed save must leave exactly these
    // bytes.
    const QByteArray old = SavedCDHarness::readFile(path);
    QVERIFY(!old.isEmpty());

    // The CD changes after its save, then the second save fails.
    const QByteArray sizeText = failure == "size" ? QByteArray("12.x") : QByteArray("1.5");
    // The title goes into the rows and into the tree under the same id, S3, so the two stay in
    // step and the size text is the one thing that differs between the cases.
    h.edit(0, [&sizeText](DesignedCD& c) {
        c.rows.push_back(SavedCDHarness::row("Zeta Game", sizeText, "CD004", "S3"));
        c.tree.addChild(c.tree.root(), "Zeta Game", "S3");
    });
    QFile::Permissions permissions = QFile::permissions(folder);
    // QVERIFY and QCOMPARE return from the function when they fail, so the permissions are
    // restored by a guard and not by a last statement. It is declared after the harness and
    // therefore runs before the harness is destroyed, when QTemporaryDir has to delete this
    // folder.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, permissions); });
    if (failure == "read-only") {
        // Reading and entering the folder stay allowed, so the checks below can still list it and
        // read the file; creating an entry in it does not.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    h.dialogs.clear();

    h.commands->save();

    // The CD already has a file name, and a failure must not make the command fall back to asking
    // for another.
    QVERIFY(!h.dialogs.kinds().contains("save"));
    QCOMPARE(h.dialogs.texts("error"), QStringList{message});
    // The system's reason comes below the message.
    if (failure == "read-only")
        QVERIFY(!h.dialogs.calls().last().detail.isEmpty());
    QCOMPARE(SavedCDHarness::readFile(path), old);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
    // A CD that was saved before keeps its name through the failure, so the next save tries the
    // same file again.
    QCOMPARE(h.cd(0).cdFileName, path);
    QCOMPARE(h.w.statusFilePanel->text(), path);
}

// ---------------------------------------------------------------- open

void TestSavedCDCommands::openRestoresTheCD_data()
{
    QTest::addColumn<char>("sep");
    QTest::addColumn<int>("tab");
    QTest::newRow("first tab, point") << '.' << 0;
    QTest::newRow("third tab, comma") << ',' << 2;
}

void TestSavedCDCommands::openRestoresTheCD()
{
    QFETCH(char, sep);
    QFETCH(int, tab);

    SavedCDHarness h(sep, 700);
    const QString path = h.outPath("example.lrv");
    // The file holds the same bytes in both cases, with sizes written with a point. In the comma
    // case 12.5 must therefore arrive in the rows as 12,5.
    QVERIFY(SavedCDHarness::writeFile(path, test::joinLines(test::exampleLines())));
    h.w.pageControl->setCurrentIndex(tab);
    // Label, client, titles and the capacity of 700 all differ from those in the file, so a value
    // that the load fails to replace shows up below.
    h.w.efLabel->setText("OLD");
    h.w.efClient->setText("Someone Else");
    h.controller->addTitles({SavedCDHarness::row("Zeta Game", h.size("100.0"), "CD004", "S3")});
    h.controller->selectRows(tab, {0});
    // The neighbouring tab: 1 for tab 0, and 0 for tab 2.
    const auto otherTab = h.snapshot((tab + 1) % 3);
    h.dialogs.queueOpenFile(path);

    h.commands->open();

    QCOMPARE(h.dialogs.kinds(), QStringList{"open"});
    QCOMPARE(h.dialogs.calls().first().title, QStringLiteral("Open CD"));
    QCOMPARE(h.dialogs.lastFilter(), kFilter);
    const DesignedCD& c = h.cd(tab);
    // No comparison chosen for this list yet: by title.
    QCOMPARE(test::rowLines(c.rows), QList<QByteArray>({"S12|CD002|" + h.size("12.5") + "|Alpha Tools",
                                                        "S7|CD001|" + h.size("650.0") + "|Big Suite",
                                                        "M45|CD003|" + h.size("3.25") + "|Song"}));
    QCOMPARE(h.shownTitles(tab), QStringList({"Alpha Tools", "Big Suite", "Song"}));
    // Each entry is id, title and the index of the parent in this same list. Alpha Tools and Song
    // have parent 2, which is the folder D1; the root has none and shows -1.
    QCOMPARE(test::treeLines(c.tree),
             QList<QByteArray>({"R*MYCD01*-1", "S7*Big Suite*0", "D1*Tools*0", "S12*Alpha Tools*2", "M45*Song*2"}));
    QTreeView* tree = h.w.trees[size_t(tab)];
    const CDTreeModel* treeModel = h.controller->cdSet().treeModel(tab);
    // The root has two children, Big Suite and the folder Tools; the other two titles sit inside
    // the folder.
    QCOMPARE(treeModel->rowCount(treeModel->indexForNode(c.tree.root())), 2);
    QVERIFY(tree->isExpanded(treeModel->indexForNode(c.tree.root())));
    QVERIFY(tree->isExpanded(treeModel->indexForNode(c.tree.FindNodeByID("D1"))));
    QCOMPARE(c.cdLabel, QByteArray("MYCD01"));
    QCOMPARE(h.w.efLabel->text(), QStringLiteral("MYCD01"));
    QCOMPARE(h.tabCaption(tab), QStringLiteral("MYCD01"));
    QCOMPARE(c.cdCapacity, 650);
    QCOMPARE(h.w.efCapacity->Value(), 650);
    QCOMPARE(h.w.efClient->text(), QStringLiteral("No Name"));
    // 650 - 665.75 = -15.75. Opening a CD that is too full shows the negative number and raises no
    // warning; the dialog log above holds only "open".
    QCOMPARE(h.w.lblFree->text(), QString::fromLatin1(h.size("-15.75")));
    QCOMPARE(c.cdFileName, path);
    QCOMPARE(h.w.statusFilePanel->text(), path);
    // The file dialogs start in its folder next time.
    QCOMPARE(h.dialogs.usedFiles(), QStringList{path});
    // Only rows and label are compared for the other CD. The snapshots also hold the label, client
    // and status fields, which the tabs share and the load has rightly changed.
    QVERIFY(h.snapshot((tab + 1) % 3).rows == otherTab.rows);
    QCOMPARE(h.cd((tab + 1) % 3).cdLabel, otherTab.label);
}

void TestSavedCDCommands::openCancelled()
{
    SavedCDHarness h;
    h.edit(0, [](DesignedCD& c) { c.cdFileName = "/somewhere/old.lrv"; });
    h.setFileName(0, "/somewhere/old.lrv");
    QCOMPARE(h.w.statusFilePanel->text(), QStringLiteral("/somewhere/old.lrv"));
    auto expected = h.snapshot(0);
    h.dialogs.queueOpenFile(QString()); // Cancel

    h.commands->open();

    QCOMPARE(h.dialogs.kinds(), QStringList{"open"});
    // Only the file name goes: the next Save asks for one.
    expected.fileName.clear();
    // The snapshot includes the text of the status panel, so the old path stays on show although
    // the CD no longer has it.
    QVERIFY(h.snapshot(0) == expected);
    QCOMPARE(h.w.statusFilePanel->text(), QStringLiteral("/somewhere/old.lrv"));
}

void TestSavedCDCommands::wrongFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The first line of a saved CD is its signature and has to match to the letter. Each of these
    // two lists spoils that line alone and leaves the rest valid.
    QList<QByteArray> trailingBlank = test::exampleLines();
    trailingBlank[0] += ' ';
    QList<QByteArray> lowerCase = test::exampleLines();
    lowerCase[0] = lowerCase[0].toLower();
    // With no first line to compare, an empty file counts as a wrong format and not as a damaged
    // file.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("signature with a trailing blank") << test::joinLines(trailingBlank);
    QTest::newRow("signature in other case") << test::joinLines(lowerCase);
    QTest::newRow("some text") << QByteArray("hello\r\nworld\r\n");
}

void TestSavedCDCommands::wrongFormat()
{
    QFETCH(QByteArray, bytes);

    SavedCDHarness h;
    h.edit(0, [](DesignedCD& c) { c.cdFileName = "/somewhere/old.lrv"; });
    h.setFileName(0, "/somewhere/old.lrv");
    auto expected = h.snapshot(0);
    const QString path = h.outPath("foreign.lrv");
    QVERIFY(SavedCDHarness::writeFile(path, bytes));
    h.dialogs.queueOpenFile(path);

    h.commands->open();

    QCOMPARE(h.dialogs.kinds(), QStringList({"open", "beep", "error"}));
    QCOMPARE(h.dialogs.texts("error"), QStringList{"Wrong Format !!!"});
    QVERIFY(h.dialogs.usedFiles().isEmpty());
    expected.fileName.clear(); // a refused file, as a cancelled dialog
    QVERIFY(h.snapshot(0) == expected);

    // The same through a drop.
    h.dialogs.clear();
    // The refused open has already cleared the name. It is set again, or the cleared name expected
    // after the drop would prove nothing.
    h.setFileName(0, "/somewhere/old.lrv");
    h.commands->filesDropped({path});
    QCOMPARE(h.dialogs.kinds(), QStringList({"beep", "error"}));
    QVERIFY(h.snapshot(0) == expected);
    // A dropped file is remembered once its extension fits, even if its content is then refused.
    QCOMPARE(h.commands->droppedFile(), path);
}

void TestSavedCDCommands::damagedFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("errorStart");

    QList<QByteArray> badCapacity = test::exampleLines();
    badCapacity[10] = "Capacity                   6x0.0";
    // Titles gone from the catalogue as well: their messages belong to a load
    // that happens, so none is shown here.
    badCapacity[5] = "S99         | CD001   |    650.0 | Gone";
    QList<QByteArray> badParent = test::exampleLines();
    badParent[16] = "M45*Song*two";
    QTest::newRow("capacity not a number") << test::joinLines(badCapacity) << "Line 11: the capacity";
    QTest::newRow("parent index not a number") << test::joinLines(badParent) << "Line 17: the parent index";
    // Empty bytes tell the test not to write the file at all, so the open meets a path that does
    // not exist.
    QTest::newRow("missing file") << QByteArray() << "Cannot open file";
}

void TestSavedCDCommands::damagedFileChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, errorStart);

    SavedCDHarness h;
    h.makeExample(1);
    h.w.pageControl->setCurrentIndex(1);
    h.w.efLabel->setText("KEEP");
    h.w.efCapacity->setValue(640);
    h.w.efClient->setText("Keep Client");
    h.setFileName(1, "/somewhere/kept.lrv");
    const auto before = h.snapshot(1);
    const QString path = h.outPath("damaged.lrv");
    if (!bytes.isEmpty())
        QVERIFY(SavedCDHarness::writeFile(path, bytes));
    h.dialogs.queueOpenFile(path);

    h.commands->open();

    // There is no beep here, unlike with a wrong format, and no box for the missing title S99: the
    // load fails as a whole before any such message is shown.
    QCOMPARE(h.dialogs.kinds(), QStringList({"open", "error"}));
    const QString text = h.dialogs.texts("error").value(0);
    QVERIFY2(text.startsWith(errorStart), qPrintable(text));
    QVERIFY(h.snapshot(1) == before);
    // A damaged file leaves even the file name in place, whereas a cancelled dialog or a wrong
    // format clears it.
    QCOMPARE(h.cd(1).cdFileName, QStringLiteral("/somewhere/kept.lrv"));
}

void TestSavedCDCommands::titlesGoneFromTheCatalogue()
{
    SavedCDHarness h;
    QList<QByteArray> lines = test::exampleLines();
    // S99 and M98 are not in the fixture catalogue. Each is changed both in the title list and in
    // the structure part, so the file agrees with itself and only the catalogue lacks them.
    lines[6] = "S99         | CD002   |     12.5 | Gone Tools";
    lines[7] = "M98         | CD003   |     3.25 | Gone Song";
    lines[15] = "S99*Gone Tools*2";
    lines[16] = "M98*Gone Song*2";
    const QString path = h.outPath("gone.lrv");
    QVERIFY(SavedCDHarness::writeFile(path, test::joinLines(lines)));
    // When a box comes up, the window already shows the loaded CD.
    QStringList shownAtBox;
    // The hook runs inside the error call, so it records the window at that moment and not after
    // the command has returned.
    h.dialogs.onError = [&](const QString&) {
        shownAtBox << h.shownTitles(0).join(',') + '|' + h.w.efLabel->text() + '|' + h.w.statusFilePanel->text();
    };

    // openFile takes the path directly, so the log holds no "open" entry. Skipped titles do not
    // make it fail.
    QVERIFY(h.commands->openFile(path));

    QCOMPARE(h.dialogs.kinds(), QStringList({"beep", "error", "beep", "error"}));
    QCOMPARE(h.dialogs.texts("error"), QStringList({skipText("Gone Tools"), skipText("Gone Song")}));
    QCOMPARE(test::rowLines(h.cd(0).rows), QList<QByteArray>{"S7|CD001|650.0|Big Suite"});
    // The folder Tools stays although both titles in it were skipped.
    QCOMPARE(test::treeLines(h.cd(0).tree), QList<QByteArray>({"R*MYCD01*-1", "S7*Big Suite*0", "D1*Tools*0"}));
    const QString shown = "Big Suite|MYCD01|" + path;
    QCOMPARE(shownAtBox, QStringList({shown, shown}));
    // With Big Suite alone, 650 - 650.0 leaves 0.
    QCOMPARE(h.w.lblFree->text(), QStringLiteral("0"));
}

void TestSavedCDCommands::manyTitlesGoneGiveFewBoxes()
{
    SavedCDHarness h;
    QList<QByteArray> lines = test::exampleLines().mid(0, 5);
    for (int i = 0; i < 50000; ++i)
        lines.append("S" + QByteArray::number(100000 + i) + "     | CD002   |     12.5 | Gone " +
                     QByteArray::number(i));
    // The file stops right after the heading of the structure part, so it has no tree entries.
    lines += test::exampleLines().mid(8, 5); // separator to "Structure Information:"
    const QString path = h.outPath("damaged.lrv");
    QVERIFY(SavedCDHarness::writeFile(path, test::joinLines(lines)));

    QVERIFY(h.commands->openFile(path));

    // Ten titles get a box each and one more box sums up the rest: 50000 - 10 = 49990.
    QCOMPARE(h.dialogs.kinds().count("error"), 11);
    QCOMPARE(h.dialogs.kinds().count("beep"), 11);
    QCOMPARE(h.dialogs.texts("error").first(), skipText("Gone 0"));
    QCOMPARE(h.dialogs.texts("error").last(),
             QStringLiteral("... and 49990 more titles will be skipped, because they don't exist in the actual "
                            "database !!!"));
    QVERIFY(h.cd(0).rows.empty());
}

void TestSavedCDCommands::longClientSurvivesOpenAndSave()
{
    SavedCDHarness h;
    QList<QByteArray> lines = test::exampleLines();
    // This client name has 31 characters; the field keeps 30, so the final 5 is lost. The label of
    // 11 characters comes through whole.
    lines[2] = "Client = Very Long Client Name Inc 12345";
    lines[3] = "Label = ELEVENCHARS";
    const QString path = h.outPath("long.lrv");
    QVERIFY(SavedCDHarness::writeFile(path, test::joinLines(lines)));
    QVERIFY(h.commands->openFile(path));
    QCOMPARE(h.w.efClient->text(), QStringLiteral("Very Long Client Name Inc 1234")); // 30 kept
    QCOMPARE(h.w.efLabel->text(), QStringLiteral("ELEVENCHARS"));
    h.dialogs.clear();
    // The open gave the CD its file name, so this save goes back to the same file without a
    // dialog, and the shortened client replaces the long one there.
    h.commands->save();
    const QList<QByteArray> saved = fileLines(path);
    QCOMPARE(saved.value(2), QByteArray("Client = Very Long Client Name Inc 1234"));
    QCOMPARE(saved.value(3), QByteArray("Label = ELEVENCHARS"));
}

// ---------------------------------------------------------------- drops

void TestSavedCDCommands::drops_data()
{
    QTest::addColumn<QStringList>("dropped"); // names in the output folder
    QTest::addColumn<bool>("loads");          // the first one

    QTest::newRow("two files, first in capitals") << QStringList{"first.LRV", "second.lrv"} << true;
    QTest::newRow("mixed case") << QStringList{"mixed.lRv"} << true;
    // Only the first dropped file is looked at; a good saved CD behind it is not tried instead.
    QTest::newRow("text file first") << QStringList{"notes.txt", "second.lrv"} << false;
    // The extension belongs to the file name, so ".lrv" in a folder name does not count.
    QTest::newRow("dot only in a folder name") << QStringList{"dir.lrv/file"} << false;
    QTest::newRow("longer extension") << QStringList{"first.lrvx"} << false;
    QTest::newRow("nothing dropped") << QStringList{} << false;
}

void TestSavedCDCommands::drops()
{
    QFETCH(QStringList, dropped);
    QFETCH(bool, loads);

    SavedCDHarness h;
    QList<QByteArray> second = test::exampleLines();
    // A label of its own shows which file was loaded: MYCD01 is the first, SECOND the other.
    second[3] = "Label = SECOND";
    QVERIFY(QDir(h.out.path()).mkdir("dir.lrv"));
    QStringList paths;
    for (const QString& name : dropped) {
        paths << h.outPath(name);
        // Every file holds a good saved CD, so only the name decides.
        const QByteArray bytes = test::joinLines(name.startsWith("second") ? second : test::exampleLines());
        QVERIFY(SavedCDHarness::writeFile(paths.last(), bytes));
    }
    // A drop goes into the CD of the current tab; CD 0 must still be empty at the end.
    h.w.pageControl->setCurrentIndex(1);
    const auto before = h.snapshot(1);

    h.commands->filesDropped(paths);

    // Neither outcome raises a box: a file with another extension is passed over in silence, and a
    // loaded CD that is over capacity gives no warning.
    QVERIFY(h.dialogs.calls().isEmpty());
    if (loads) {
        QCOMPARE(h.commands->droppedFile(), paths.first());
        QCOMPARE(h.cd(1).cdLabel, QByteArray("MYCD01"));
        QCOMPARE(h.cd(1).rows.size(), size_t(3));
        QCOMPARE(h.cd(1).cdFileName, paths.first());
        QCOMPARE(h.w.statusFilePanel->text(), paths.first());
    } else {
        QVERIFY(h.commands->droppedFile().isEmpty());
        QVERIFY(h.snapshot(1) == before);
    }
    QVERIFY(h.cd(0).rows.empty());
}

void TestSavedCDCommands::extension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    // The extension keeps its dot and its case. A slash, backslash or colon after the last dot
    // means that the dot belongs to a folder or drive part, and the result is empty.
    const struct {
        const char* name;
        const char* path;
        const char* extension;
    } cases[] = {
        {"plain", "/a/b.lrv", ".lrv"},
        {"last dot counts", "/a/b.tar.LRV", ".LRV"},
        {"none", "/a/b", ""},
        {"dot in a folder", "/a.lrv/b", ""},
        {"dot in a Windows folder", "C:\\a.lrv\\b", ""},
        {"drive after the dot", "x.lrv:b", ""},
        {"name is only the extension", "/a/.lrv", ".lrv"},
    };
    for (const auto& c : cases)
        QTest::newRow(c.name) << QString(c.path) << QString(c.extension);
}

void TestSavedCDCommands::extension()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QCOMPARE(SavedCDCommands::extensionOf(path), extension);
}

// ---------------------------------------------------------------- round trip

void TestSavedCDCommands::roundTrip_data()
{
    QTest::addColumn<char>("sep");
    QTest::newRow("point") << '.';
    QTest::newRow("comma") << ',';
}

void TestSavedCDCommands::roundTrip()
{
    QFETCH(char, sep);

    SavedCDHarness h(sep, 700);
    h.w.pageControl->setCurrentIndex(1);
    h.w.efLabel->setText("ROUND");
    h.w.efClient->setText(QStringLiteral("Zo\u00eb & Co"));
    h.controller->addTitles({SavedCDHarness::row("Zeta Game", h.size("100.5"), "CD004", "S3"),
                             SavedCDHarness::row("Echo", h.size("50.25"), "CD005", "S4"),
                             SavedCDHarness::row("Tune", h.size("1.5"), "CD003", "M46")});
    // One title is moved into a new folder, so the file has to carry a nesting and not just a flat
    // list. The folder takes the next free number for its id.
    h.edit(1, [](DesignedCD& c) {
        CDNode* dir = c.tree.addChild(c.tree.root(), "Music", "D" + QByteArray::number(c.tree.nextDirectoryNumber()));
        c.tree.move(c.tree.FindNodeByID("M46"), dir);
    });
    const QString path = h.outPath("round.lrv");
    h.dialogs.queueSaveFile(path);
    h.commands->save();
    // 100.5 + 50.25 + 1.5 = 152.25, and 700 - 152.25 = 547.75.
    QCOMPARE(h.dialogs.texts("warning"), QStringList{"Free = 547" + QString(QChar::fromLatin1(sep)) + "75 Mb !!!"});
    // Taken after the save, so it already holds the file name and the title order that the save
    // leaves behind.
    const auto saved = h.snapshot(1);
    const QByteArray bytes = SavedCDHarness::readFile(path);

    // Saving again unchanged on the same day gives the same bytes.
    h.commands->save();
    QCOMPARE(SavedCDHarness::readFile(path), bytes);

    // Everything changes, then the file is opened into the same CD.
    h.controller->addTitles({SavedCDHarness::row("Big Suite", h.size("650.0"), "CD001", "S7")});
    h.edit(1, [](DesignedCD& changed) {
        changed.tree.addChild(changed.tree.root(), "Extra", "D" + QByteArray::number(9));
    });
    h.w.efLabel->setText("CHANGED");
    h.w.efCapacity->setValue(650);
    h.w.efClient->setText("Other");
    // The name and the panel are emptied as well, so the values compared below must come from the
    // open and cannot be left over from the save.
    h.controller->forgetFileName(1);
    h.w.statusFilePanel->clear();
    h.dialogs.clear();
    h.dialogs.queueOpenFile(path);
    h.commands->open();
    QCOMPARE(h.dialogs.kinds(), QStringList{"open"});
    QVERIFY(h.snapshot(1) == saved);
    // The equality above would also hold if both snapshots were wrong in the same way, so the main
    // fields are checked against the values typed in.
    QCOMPARE(saved.label, QByteArray("ROUND"));
    QCOMPARE(saved.capacity, 700);
    QCOMPARE(saved.client, QStringLiteral("Zo\u00eb & Co"));
    QCOMPARE(saved.fileName, path);
    QCOMPARE(saved.status, path);
    // The file stores the e with diaeresis as the single byte 0xEB, not as the two bytes UTF-8
    // would need.
    QCOMPARE(fileLines(path).value(2), QByteArray("Client = Zo") + char(0xEB) + " & Co");
}

// The macro supplies main and creates the application object, which has to exist before a harness
// builds its first widget. The moc file is included below because the Q_OBJECT class is declared
// in this source file and not in a header.
QTEST_MAIN(TestSavedCDCommands)
#include "tst_savedcdcommands.moc"
