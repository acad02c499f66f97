#include "gui/common/dialogs.h"
#include "tests/support/gui/scripteddialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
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
    void realConfirm_data();
    void realConfirm();
    void filterMatchesAnyCase();
    void realSaveAppendsSuffix();
    void realSaveAsksBeforeReplacing();
};

void TestDialogs::qtFilter_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
#ifdef Q_OS_WIN
    QTest::newRow("saved cd") << "Saved CD (*.LRV)|*.lrv"
                              << "Saved CD (*.LRV) (*.lrv)";
#else
    QTest::newRow("saved cd") << "Saved CD (*.LRV)|*.lrv"
                              << "Saved CD (*.LRV) (*.[lL][rR][vV])";
    QTest::newRow("two pairs, pattern list") << "Pictures|*.jpg;*.jpeg|All|*.*"
                                             << "Pictures (*.[jJ][pP][gG] *.[jJ][pP][eE][gG]);;All (*.*)";
#endif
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
    QCOMPARE(d.input(nullptr, "Dir", "Name", ""), std::nullopt);
    d.beep();
    QCOMPARE(d.saveFile(nullptr, "Save", "Saved CD (*.LRV)|*.lrv", "lrv"), QStringLiteral("/tmp/a.lrv"));
    QCOMPARE(d.openFile(nullptr, "Open", "f"), QString());
    QCOMPARE(d.kinds(), QStringList({"confirm", "confirm", "input", "input", "beep", "save", "open"}));
    QCOMPARE(d.texts("confirm"), QStringList({"Sure?", "Again?"}));
    const auto missed = d.unanswered();
    QCOMPARE(missed.size(), 3);
    QCOMPARE(missed[0].text, QStringLiteral("Again?"));
    QCOMPARE(missed[1].kind, QStringLiteral("input"));
    QCOMPARE(missed[2].kind, QStringLiteral("open"));
    QCOMPARE(d.pendingAnswers(), 0);
    d.clear();
    QVERIFY(d.calls().isEmpty());
}

// Runs `check` on the modal box once it is shown, then closes it with `button`.
template <typename Box, typename Check> static void whenModal(Check check)
{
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
    QTest::newRow("error") << 0 << int(QMessageBox::Critical) << "Lorvo Client";
    QTest::newRow("warning") << 1 << int(QMessageBox::Warning) << "Lorvo Client";
    QTest::newRow("information") << 2 << int(QMessageBox::Information) << "About";
}

void TestDialogs::realMessageBoxes()
{
    QFETCH(int, which);
    QFETCH(int, icon);
    QFETCH(QString, title);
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
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        box->button(QMessageBox::StandardButton(button))->click();
    });
    RealDialogs d;
    QCOMPARE(d.confirm(nullptr, "Are you sure to exit?"), expected);
}

void TestDialogs::filterMatchesAnyCase()
{
    // Match as Qt's file dialog does: case-sensitively except on Windows,
    // whose file names ignore case anyway.
    const QString filter = lorvo::toQtFilter("Saved CD (*.LRV)|*.lrv");
    const QString pattern = filter.section(QLatin1Char('('), -1).chopped(1);
#ifdef Q_OS_WIN
    const auto options = QRegularExpression::CaseInsensitiveOption;
#else
    const auto options = QRegularExpression::NoPatternOption;
#endif
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern), options);
    for (const char* name : {"a.lrv", "B.LRV", "c.Lrv", "d.lRV"})
        QVERIFY2(re.match(QLatin1String(name)).hasMatch(), name);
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
        static_cast<QDialog*>(fd)->accept();
    });
    RealDialogs d;
    QCOMPARE(d.saveFile(nullptr, "Save CD", "Saved CD (*.LRV)|*.lrv", "lrv"), dir.filePath("mycd.lrv"));
}

void TestDialogs::realSaveAsksBeforeReplacing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile existing(dir.filePath("old.lrv"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    bool asked = false;
    whenModal<QFileDialog>([&](QFileDialog* fd) {
        // The replace question is a nested modal box: answer No, then cancel.
        QTimer::singleShot(0, [&, fd] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            asked = box != nullptr;
            if (box)
                box->button(QMessageBox::No)->click();
            QTimer::singleShot(0, fd, &QFileDialog::reject);
        });
        fd->selectFile(dir.filePath("old.lrv"));
        static_cast<QDialog*>(fd)->accept();
    });
    RealDialogs d;
    QCOMPARE(d.saveFile(nullptr, "Save CD", "Saved CD (*.LRV)|*.lrv", "lrv"), QString());
    QVERIFY(asked);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
