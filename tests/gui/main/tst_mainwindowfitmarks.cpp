// The software list marks what the current designed CD makes of each title
// (on it, or too large for its free space) without reading the catalogue
// again; undo and redo are window commands.
#include "core/catalogue/scancounter.h"
#include "core/text/numbers.h"
#include "mainwindowharness.h"

#include <QFont>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QUndoGroup>
#include <QUndoStack>
#include <algorithm>

using namespace lorvo;
using lorvo::test::MainWindowHarness;

namespace {

constexpr int kRows = 100000;

// Title i of category 1: code i + 1, size (i % 700 + 1) Mb.
qint64 sizeOf(int i)
{
    return qint64(i % 700 + 1) * kUnitsPerMb;
}

// What every row should show, computed apart from the model: the current
// CD's codes and free space.
void checkMarks(MainWindowHarness& h, const char* where)
{
    const DesignedCD& cd = h.cd();
    std::vector<qint32> codes;
    qint64 used = 0;
    for (const CDRow& r : cd.rows) {
        codes.push_back(qint32(r.id.mid(1).toInt()));
        used += *parseDecimal(r.sizeText, '.');
    }
    std::sort(codes.begin(), codes.end());
    const qint64 free = qint64(cd.cdCapacity) * kUnitsPerMb - used;
    const SoftwareListModel* model = h.w().softwareModel();
    QCOMPARE(model->rowCount(), kRows);
    int onCD = 0, tooLarge = 0;
    for (int row = 0; row < kRows; ++row) {
        const SoftwareRow& r = model->rowAt(row);
        SoftwareListModel::Mark expected = SoftwareListModel::Mark::None;
        if (std::binary_search(codes.begin(), codes.end(), r.code))
            expected = SoftwareListModel::Mark::OnCD;
        else if (r.size > free)
            expected = SoftwareListModel::Mark::TooLarge;
        if (model->markAt(row) != expected)
            QFAIL(qPrintable(QStringLiteral("%1: row %2 marked wrongly").arg(QLatin1String(where)).arg(row)));
        onCD += expected == SoftwareListModel::Mark::OnCD;
        tooLarge += expected == SoftwareListModel::Mark::TooLarge;
    }
    qDebug("%s: %d on the CD, %d too large", where, onCD, tooLarge);
}

} // namespace

class TestMainWindowFitMarks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void marksFollowTheCurrentCD();
    void rowsLookTheSameApartFromTheMark();
    void markedRowExplainsItself();
    void undoAndRedoActions();

private:
    std::unique_ptr<test::CatalogueFixture> m_fx;
};

void TestMainWindowFitMarks::initTestCase()
{
    m_fx = std::make_unique<test::CatalogueFixture>();
    m_fx->addCategory(1, "Everything");
    for (int i = 0; i < kRows; ++i)
        m_fx->addSoftware(i + 1, "TITLE " + QByteArray::number(i), sizeOf(i), "CD", 1);
    m_fx->setInfoLines(test::CatalogueFixture::defaultInfoLines());
    m_fx->appendRawBytes(QStringLiteral("NoPic.jpg"), test::encodeJpeg(test::solidImage(8, 8, Qt::gray)));
    QVERIFY(m_fx->write());
}

void TestMainWindowFitMarks::marksFollowTheCurrentCD()
{
    MainWindowHarness h(m_fx->folder());
    QCOMPARE(h.w().softwareModel()->rowCount(), kRows);
    QCOMPARE(h.cd().cdCapacity, 650);
    checkMarks(h, "start"); // 650 Mb free: the titles of 651..700 Mb are grey

    h.add({699, 3}); // 700 Mb and 4 Mb: over the capacity, every other title is grey
    checkMarks(h, "after add");
    h.list()->selectionModel()->clearSelection();
    h.cds().selectRows(h.current(), {int(FindRowByID(h.cd().rows, "S700"))});
    h.click("btnRemove");
    QCOMPARE(h.cd().rows.size(), size_t(1));
    checkMarks(h, "after remove");
    // Adding and removing select titles, whose details are looked up; what
    // follows selects nothing, so any pass over the catalogue would be the marks'.
    const quint64 scans = recordScanCount();

    QLineEdit* capacity = h.named<QLineEdit>("efCapacity");
    capacity->selectAll();
    QTest::keyClicks(capacity, "300");
    checkMarks(h, "after a capacity change");

    h.clickTab(1);
    checkMarks(h, "on another tab");
    h.clickTab(0);
    checkMarks(h, "back");
    h.w().action(QStringLiteral("actUndo"))->trigger(); // the capacity
    QCOMPARE(h.cd().cdCapacity, 650);
    checkMarks(h, "after undo");

    QCOMPARE(recordScanCount(), scans);
}

void TestMainWindowFitMarks::rowsLookTheSameApartFromTheMark()
{
    MainWindowHarness h(m_fx->folder());
    const SoftwareListModel* model = h.w().softwareModel();
    // The tooltip belongs to the mark (markedRowExplainsItself).
    auto look = [&](int row) {
        QStringList out;
        for (int c = 0; c < SoftwareListModel::ColumnCount; ++c) {
            const QModelIndex idx = model->index(row, c);
            out << idx.data(Qt::DisplayRole).toString() << QString::number(idx.data(Qt::DecorationRole).isValid());
        }
        return out;
    };
    const QStringList plain = look(5), large = look(690);
    h.add({5});
    QCOMPARE(look(5), plain);
    QCOMPARE(look(690), large);
    QCOMPARE(model->markAt(5), SoftwareListModel::Mark::OnCD);
    QVERIFY(model->index(5, 0).data(Qt::FontRole).value<QFont>().italic());
    QVERIFY(!model->index(5, 0).data(Qt::ForegroundRole).isValid());
    QCOMPARE(model->markAt(690), SoftwareListModel::Mark::TooLarge);
    QVERIFY(model->index(690, 2).data(Qt::ForegroundRole).isValid());
    QVERIFY(!model->index(690, 0).data(Qt::FontRole).isValid());
    QCOMPARE(model->markAt(6), SoftwareListModel::Mark::None);
    QVERIFY(!model->index(6, 0).data(Qt::ForegroundRole).isValid());
}

// The mouse on a marked row shows what the mark means in the tooltip and the
// status bar; on an unmarked one the status bar keeps the list's own hint.
void TestMainWindowFitMarks::markedRowExplainsItself()
{
    MainWindowHarness h(m_fx->folder());
    h.add({5}); // 6 Mb: 644 Mb free
    h.selectSoftware({6});
    QAbstractItemView* list = h.w().softwareList();
    QWidget* viewport = list->viewport();
    const struct {
        int row;
        const char* tip; // nullptr: no tooltip
        const char* status;
    } cases[] = {
        {5, "already on this CD", "already on this CD"},
        {690, "does not fit: needs 691 Mb, 644 Mb free", "does not fit: needs 691 Mb, 644 Mb free"},
        {6, nullptr, "TITLE 6"},
        {649, "does not fit: needs 650 Mb, 644 Mb free", "does not fit: needs 650 Mb, 644 Mb free"},
    };
    for (const auto& c : cases) {
        const QModelIndex index = h.w().softwareModel()->index(c.row, SoftwareListModel::Size);
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QCOMPARE(h.hintPanel()->text(), QLatin1String(c.status));

        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &help);
        if (c.tip)
            QTRY_COMPARE(QToolTip::text(), QLatin1String(c.tip));
        else
            QVERIFY(!QToolTip::text().startsWith(QLatin1String("does not fit")) &&
                    QToolTip::text() != QLatin1String("already on this CD"));
    }
}

void TestMainWindowFitMarks::undoAndRedoActions()
{
    MainWindowHarness h(m_fx->folder());
    QAction* undo = h.w().action(QStringLiteral("actUndo"));
    QAction* redo = h.w().action(QStringLiteral("actRedo"));
    QVERIFY(undo && redo);
    QVERIFY(undo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)));
    QVERIFY(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    QVERIFY(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    QVERIFY(!undo->isEnabled());
    h.add({1});
    QVERIFY(undo->isEnabled());
    h.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&h.w()));
    h.list()->setFocus();
    QTest::keyClick(h.list(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(h.cd().rows.empty());
    QTest::keyClick(h.list(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(h.cd().rows.size(), size_t(1));
    // The other tab has its own, empty history.
    h.clickTab(2);
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
}

QTEST_MAIN(TestMainWindowFitMarks)
#include "tst_mainwindowfitmarks.moc"
