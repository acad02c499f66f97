// The per-CD state on the window: tabs, label, capacity, free space, New.
#include "cdharness.h"

#include "core/cds/editrules.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace lorvo;
using lorvo::test::CDHarness;

// The label, capacity, free space and file fields exist once on the window and show whichever CD
// is current, while the values belong to the three CDs. The tests therefore check both the widgets
// and the stored CD.
class TestCDSetState : public QObject {
    Q_OBJECT

private slots:
    void startState();
    void tabsKeepTheirOwnState();
    void labelRenamesTabAndRoot();
    void capacityEdits();
    void newCD_data();
    void newCD();
    void freeSpaceWithBothSeparators_data();
    void freeSpaceWithBothSeparators();
    void capacityBar();
    void sizeThatIsNoNumber();
    void pastedTextLosesLineBreaks_data();
    void pastedTextLosesLineBreaks();
    void typingLimitLeavesLongerTextsWhole();
    void pasteIsCutToTheLimit_data();
    void pasteIsCutToTheLimit();
};

void TestCDSetState::startState()
{
    CDHarness h;
    for (int i = 0; i < 3; ++i) {
        // The default label counts from 1 while the tabs count from 0, so tab 0 is Untitled1. Tab
        // caption, stored label and root node must all agree on it.
        const QString label = "Untitled" + QString::number(i + 1);
        QCOMPARE(h.tabCaption(i), label);
        QCOMPARE(h.cd(i).cdLabel, label.toLatin1());
        QCOMPARE(h.cd(i).cdCapacity, 675);
        QCOMPARE(h.cd(i).tree.root()->text, label.toLatin1());
        QCOMPARE(h.controller->selectedNode(i), h.cd(i).tree.root());
        QCOMPARE(h.w.stacks[size_t(i)]->currentWidget(), h.list(i));
        // The ID column exists in the model but is hidden from the user.
        QVERIFY(h.list(i)->header()->isSectionHidden(CDListModel::Code));
        QCOMPARE(h.list(i)->header()->sectionSize(CDListModel::Size), 58);
        QCOMPARE(h.list(i)->header()->sectionSize(CDListModel::CDName), 80);
    }
    QCOMPARE(h.current(), 0);
    QCOMPARE(h.w.efLabel->text(), QStringLiteral("Untitled1"));
    QCOMPARE(h.w.efCapacity->Value(), 675);
    QCOMPARE(h.freeText(), QStringLiteral("675"));
    QCOMPARE(h.w.statusFilePanel->text(), QString());
    QCOMPARE(h.controller->viewMode(), ViewMode::List);
    QVERIFY(h.dialogs.calls().isEmpty());
}

// Switching tabs loads the shared fields with the other CD's values, and setting a field also
// fires its change handling. If that ran against the wrong CD, one CD's label or capacity would
// overwrite another's, so all three CDs are checked at the end.
void TestCDSetState::tabsKeepTheirOwnState()
{
    CDHarness h;
    h.w.efLabel->setText("GAMES");
    h.w.efCapacity->setValue(700);
    h.controller->addTitles({CDHarness::software("Doom", "100.5", 1)});
    h.edit(0, [](DesignedCD& c) { c.cdFileName = "/tmp/games.lrv"; });
    QCOMPARE(h.w.statusFilePanel->text(), QStringLiteral("/tmp/games.lrv"));

    h.w.pageControl->setCurrentIndex(1);
    QCOMPARE(h.w.efLabel->text(), QStringLiteral("Untitled2"));
    QCOMPARE(h.w.efCapacity->text(), QStringLiteral("675"));
    QCOMPARE(h.freeText(), QStringLiteral("675"));
    QCOMPARE(h.w.statusFilePanel->text(), QString());
    h.w.efCapacity->setValue(650);
    h.w.efLabel->setText("MUSIC");

    h.w.pageControl->setCurrentIndex(0);
    QCOMPARE(h.w.efLabel->text(), QStringLiteral("GAMES"));
    QCOMPARE(h.w.efCapacity->text(), QStringLiteral("700"));
    // 700 less 100.5, worked out from this CD's own capacity and not from the 650 set on the other
    // tab.
    QCOMPARE(h.freeText(), QStringLiteral("599.5"));
    QCOMPARE(h.w.statusFilePanel->text(), QStringLiteral("/tmp/games.lrv"));
    QCOMPARE(h.cd(0).cdCapacity, 700);
    QCOMPARE(h.cd(0).cdLabel, QByteArray("GAMES"));
    QCOMPARE(h.cd(1).cdCapacity, 650);
    QCOMPARE(h.cd(1).cdLabel, QByteArray("MUSIC"));
    QCOMPARE(h.tabCaption(1), QStringLiteral("MUSIC"));
    QCOMPARE(h.cd(2).cdLabel, QByteArray("Untitled3"));
}

// Each change of the label field reaches four places: the tab caption, the stored label, the root
// node and the text that the tree model shows. The other CDs keep their names.
void TestCDSetState::labelRenamesTabAndRoot()
{
    CDHarness h;
    h.w.pageControl->setCurrentIndex(2);
    h.w.efLabel->clear();
    QTest::keyClicks(h.w.efLabel, "BACKUP");
    QCOMPARE(h.tabCaption(2), QStringLiteral("BACKUP"));
    QCOMPARE(h.cd(2).cdLabel, QByteArray("BACKUP"));
    QCOMPARE(h.cd(2).tree.root()->text, QByteArray("BACKUP"));
    QCOMPARE(h.controller->cdSet().treeModel(2)->index(0, 0).data().toString(), QStringLiteral("BACKUP"));
    QCOMPARE(h.tabCaption(0), QStringLiteral("Untitled1"));
    QCOMPARE(h.cd(0).tree.root()->text, QByteArray("Untitled1"));
}

void TestCDSetState::capacityEdits()
{
    CDHarness h;
    h.controller->addTitles({CDHarness::software("A", "100.5", 1), CDHarness::software("B", "200.25", 2)});
    // With the old number selected, the first typed digit replaces it; otherwise the digits would
    // be added to 675. The free space is then 700 less 300.75.
    h.w.efCapacity->selectAll();
    QTest::keyClicks(h.w.efCapacity, "700");
    QCOMPARE(h.cd().cdCapacity, 700);
    QCOMPARE(h.freeText(), QStringLiteral("399.25"));

    // A refused character only beeps.
    h.dialogs.clear();
    QTest::keyClick(h.w.efCapacity, Qt::Key_Minus);
    QCOMPARE(h.dialogs.kinds(), QStringList{"beep"});
    QCOMPARE(h.cd().cdCapacity, 700);

    // An empty field counts as capacity 0.
    h.w.efCapacity->selectAll();
    QTest::keyClick(h.w.efCapacity, Qt::Key_Backspace);
    QCOMPARE(h.w.efCapacity->text(), QString());
    QCOMPARE(h.cd().cdCapacity, 0);
    // With a capacity of 0 the used 300.75 Mb show as a negative number; the free space is not
    // held at zero.
    QCOMPARE(h.freeText(), QStringLiteral("-300.75"));
}

void TestCDSetState::newCD_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// New asks first and then resets the current CD only. After a yes the rows, the tree, the label
// and the file name go back to their start; after a no all of them stay.
void TestCDSetState::newCD()
{
    QFETCH(bool, yes);
    CDHarness h;
    h.w.efLabel->setText("FIRST");
    h.w.pageControl->setCurrentIndex(1);
    h.w.efLabel->setText("SECOND");
    h.controller->addTitles({CDHarness::software("Doom", "100.0", 1)});
    h.addDirectory(h.cd().tree.root(), "Games");
    h.edit(1, [](DesignedCD& c) { c.cdFileName = "/tmp/second.lrv"; });

    h.dialogs.clear();
    // The answer has to be queued before the call, because newCD asks its question while it runs.
    h.dialogs.queueConfirm(yes);
    h.controller->newCD();
    QCOMPARE(h.dialogs.texts("confirm"), QStringList{"Are you sure?"});

    const DesignedCD& c = h.cd(1);
    if (yes) {
        QVERIFY(c.rows.empty());
        QCOMPARE(h.controller->cdSet().listModel(1)->rowCount(), 0);
        QCOMPARE(c.tree.preorder().size(), size_t(1));
        // The directory counter starts again as well, not just the nodes.
        QCOMPARE(c.tree.directoryCounter(), 0);
        QCOMPARE(h.controller->cdSet().treeModel(1)->rowCount(h.controller->cdSet().treeModel(1)->index(0, 0)), 0);
        // The default label comes from the position of the tab, so the second CD becomes Untitled2
        // again.
        QCOMPARE(c.cdLabel, QByteArray("Untitled2"));
        QCOMPARE(h.tabCaption(1), QStringLiteral("Untitled2"));
        QCOMPARE(h.w.efLabel->text(), QStringLiteral("Untitled2"));
        QCOMPARE(c.tree.root()->text, QByteArray("Untitled2"));
        QCOMPARE(h.controller->selectedNode(1), c.tree.root());
        QCOMPARE(c.cdFileName, QString());
        QCOMPARE(h.w.statusFilePanel->text(), QString());
        QCOMPARE(h.freeText(), QStringLiteral("675"));
    } else {
        QCOMPARE(c.rows.size(), size_t(1));
        // The root, the title Doom and the directory Games.
        QCOMPARE(c.tree.preorder().size(), size_t(3));
        QCOMPARE(c.cdLabel, QByteArray("SECOND"));
        QCOMPARE(h.tabCaption(1), QStringLiteral("SECOND"));
        QCOMPARE(c.cdFileName, QStringLiteral("/tmp/second.lrv"));
        QCOMPARE(h.w.statusFilePanel->text(), QStringLiteral("/tmp/second.lrv"));
        // 675 less the 100.0 of Doom, which is still on the CD.
        QCOMPARE(h.freeText(), QStringLiteral("575"));
    }
    QCOMPARE(h.cd(0).cdLabel, QByteArray("FIRST"));
    QCOMPARE(h.cd(2).cdLabel, QByteArray("Untitled3"));
    QCOMPARE(c.cdCapacity, 675);
}

void TestCDSetState::freeSpaceWithBothSeparators_data()
{
    QTest::addColumn<char>("sep");
    QTest::addColumn<QString>("afterTwo");
    QTest::addColumn<QString>("afterThree");
    QTest::newRow("point") << '.' << "374.25"
                           << "-25.75";
    QTest::newRow("comma") << ',' << "374,25"
                           << "-25,75";
}

// The decimal separator handed to the harness governs both reading the sizes and writing the free
// space. 675 less 100.5 and 200.25 gives 374.25, and a further 400 brings it to -25.75, each
// written with that separator.
void TestCDSetState::freeSpaceWithBothSeparators()
{
    QFETCH(char, sep);
    QFETCH(QString, afterTwo);
    QFETCH(QString, afterThree);
    CDHarness h(sep, 675);
    const QByteArray s(1, sep);
    QCOMPARE(h.freeText(), QStringLiteral("675"));
    // The rows are spelled out here so that their size texts use the separator under test.
    h.controller->addTitles({CDRow{"A", "100" + s + "5", "X", "S1"}, CDRow{"B", "200" + s + "25", "X", "S2"}});
    QCOMPARE(h.freeText(), afterTwo);
    h.controller->addTitles({CDRow{"C", "400" + s + "0", "X", "S3"}});
    QCOMPARE(h.freeText(), afterThree);
}

void TestCDSetState::capacityBar()
{
    CDHarness h;
    QProgressBar* bar = h.w.capacityBar;
    QCOMPARE(bar->maximum(), 675);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->text(), QStringLiteral("0 / 675 Mb (0%)"));
    QCOMPARE(bar->property("overCapacity").toBool(), false);

    h.controller->addTitles({CDHarness::software("A", "100.5", 1), CDHarness::software("B", "200.25", 2)});
    // The bar counts in whole Mb, so 300.75 is rounded to 301, while the text keeps the exact
    // number. The share is 300.75 of 675, about 44.6, shown as 45 percent.
    QCOMPARE(bar->value(), 301);
    QCOMPARE(bar->text(), QStringLiteral("300.75 / 675 Mb (45%)"));
    QCOMPARE(bar->property("overCapacity").toBool(), false);
    const QColor normal = bar->palette().color(QPalette::Highlight);

    h.controller->addTitles({CDHarness::software("C", "400.0", 3)});
    // The value stops at the maximum, since a QProgressBar ignores values beyond its range. Only
    // the text, the property and the colour tell that 700.75 is over 675, or 104 percent.
    QCOMPARE(bar->value(), 675);
    QCOMPARE(bar->text(), QStringLiteral("700.75 / 675 Mb (104%) over"));
    QCOMPARE(bar->property("overCapacity").toBool(), true);
    // Compares with the colour taken before, not with a fixed one, so the test does not depend on
    // the desktop theme.
    QVERIFY(bar->palette().color(QPalette::Highlight) != normal);

    // Follows the capacity field and the tab switch too.
    h.w.efCapacity->setValue(800);
    QCOMPARE(bar->maximum(), 800);
    QCOMPARE(bar->property("overCapacity").toBool(), false);
    QCOMPARE(bar->palette().color(QPalette::Highlight), normal);
    h.w.efCapacity->setValue(0);
    QCOMPARE(bar->property("overCapacity").toBool(), true);
    // With a capacity of 0 there is no share to work out, so the percentage is left out and only
    // the word for being over remains.
    QCOMPARE(bar->text(), QStringLiteral("700.75 / 0 Mb over"));
    h.w.pageControl->setCurrentIndex(1);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->maximum(), 675);
    QCOMPARE(bar->property("overCapacity").toBool(), false);
}

void TestCDSetState::sizeThatIsNoNumber()
{
    // Only a hand-edited saved file brings such a size text.
    CDHarness h;
    h.dialogs.clear();
    h.edit(0, [](DesignedCD& c) {
        // The row and the node below share the ID S5, which keeps the list and the tree in step as
        // a normal add would.
        c.rows.push_back(CDRow{"Broken", "12x", "X", "S5"});
        c.tree.addChild(c.tree.root(), "Broken", "S5");
    });
    QCOMPARE(h.dialogs.texts("error"), QStringList{"'12x' is not a valid number"});
    // The free space is left blank because no sum can be given; a number that skipped the broken
    // row would mislead.
    QCOMPARE(h.freeText(), QString());
}

void TestCDSetState::pastedTextLosesLineBreaks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("label, CR LF") << "efLabel"
                                  << "AB\r\nCD"
                                  << "ABCD";
    QTest::newRow("label, tab") << "efLabel"
                                << "A\tB"
                                << "A B";
    QTest::newRow("client, LF and a bell") << "efClient"
                                           << "Acme\n\aLtd"
                                           << "AcmeLtd";
}

// Line breaks and other control characters are dropped, while a tab turns into a blank so that the
// words around it stay apart. The cleaned text must also be what reaches the CD or the client, not
// only what the field shows.
void TestCDSetState::pastedTextLosesLineBreaks()
{
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    CDHarness h;
    auto* edit = h.window.findChild<QLineEdit*>(field);
    edit->clear();
    QGuiApplication::clipboard()->setText(pasted);
    edit->paste();
    QCOMPARE(edit->text(), kept);
    if (field == "efLabel") {
        QCOMPARE(h.cd().cdLabel, kept.toLatin1());
        QCOMPARE(h.tabCaption(0), kept);
    } else {
        QCOMPARE(h.controller->client(), kept.toLatin1());
    }
}

// The limit has to be applied to input and not through QLineEdit's own maximum length, which would
// also cut the text given to setText.
void TestCDSetState::typingLimitLeavesLongerTextsWhole()
{
    // 11 characters by typing; a longer text the program puts there (a
    // client read from a file) stays whole and can still be shortened.
    CDHarness h;
    h.w.efClient->clear();
    QTest::keyClicks(h.w.efClient, "ABCDEFGHIJKLMN");
    QCOMPARE(h.w.efClient->text(), QStringLiteral("ABCDEFGHIJK"));
    const QString longClient = QStringLiteral("Very Long Client Name Inc 123");
    h.w.efClient->setText(longClient);
    QCOMPARE(h.controller->client(), longClient.toLatin1());
    h.w.efClient->end(false);
    QTest::keyClick(h.w.efClient, Qt::Key_X);
    // The text is already past the limit, so another character is refused, but nothing of the
    // existing text is cut off.
    QCOMPARE(h.w.efClient->text(), longClient);
    QTest::keyClick(h.w.efClient, Qt::Key_Backspace);
    // Backspace works although the 28 characters left are still more than 11.
    QCOMPARE(h.w.efClient->text(), longClient.chopped(1));
}

void TestCDSetState::pasteIsCutToTheLimit_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("from"); // selection or cursor before the paste
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursor");
    // Three of the 11 characters are taken, which leaves room for eight digits and puts the cursor
    // at 3 + 8 = 11.
    QTest::newRow("label, at the end") << "efLabel"
                                       << "ABC" << 3 << 0 << "12345678901234"
                                       << "ABC12345678" << 11;
    // Room is counted over the whole text, not from the cursor: 11 less the four letters leaves
    // seven digits, and CD behind them is kept.
    QTest::newRow("client, in the middle") << "efClient"
                                           << "ABCD" << 2 << 0 << "123456789"
                                           << "AB1234567CD" << 9;
    // The order matters. Cleaned first, the paste fills the nine free places with nine digits; cut
    // first, two of them would go to the line break and only seven digits would remain.
    QTest::newRow("line break removed first") << "efLabel"
                                              << "AB" << 2 << 0 << "1\r\n2345678901234"
                                              << "AB123456789" << 11;
    // The nine selected characters are replaced, so their places count as free. A and K stay, nine
    // digits fit between them and the cursor ends at 10.
    QTest::newRow("over a selection") << "efClient"
                                      << "ABCDEFGHIJK" << 1 << 9 << "123456789012"
                                      << "A123456789K" << 10;
    QTest::newRow("that fits, whole") << "efLabel"
                                      << "AB" << 2 << 0 << "CDE"
                                      << "ABCDE" << 5;
    // The text is over the limit already, so there is no room at all: neither the text nor the
    // cursor changes.
    QTest::newRow("a longer text set by the program takes nothing") << "efClient"
                                                                    << "Very Long Client Name" << 4 << 0 << "XY"
                                                                    << "Very Long Client Name" << 4;
}

void TestCDSetState::pasteIsCutToTheLimit()
{
    // A field with a length limit cuts a paste to fit, as typing stops at it.
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(int, cursor);
    CDHarness h;
    auto* edit = h.window.findChild<QLineEdit*>(field);
    edit->setText(before);
    edit->setFocus();
    // A length of 0 selects nothing and just places the cursor, so one call serves both kinds of
    // rows in the table.
    edit->setSelection(from, length);
    QGuiApplication::clipboard()->setText(pasted);
    // Pastes with the keyboard shortcut, so the test goes through the field's key handling as a
    // user's paste does.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), after);
    QCOMPARE(edit->cursorPosition(), cursor);
    if (field == "efLabel")
        QCOMPARE(h.cd().cdLabel, after.toLatin1());
    else
        QCOMPARE(h.controller->client(), after.toLatin1());
}

QTEST_MAIN(TestCDSetState)
#include "tst_cdsetstate.moc"
