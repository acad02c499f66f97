// The title list view repaints the changed rows that are on screen, and only
// works on those: a change of every row of a long list stays cheap.
#include "gui/common/titlelistview.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>

using namespace lorvo;

namespace {

// Rows "row N" in two columns; counts the indexes the view asks for.
class CountingModel : public QAbstractTableModel {
public:
    explicit CountingModel(int rows) : m_rows(rows) {}
    mutable int indexCalls = 0;
    QString suffix;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        ++indexCalls;
        return QAbstractTableModel::index(row, column, parent);
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return QStringLiteral("row %1%2").arg(index.row()).arg(suffix);
    }
    void changeAll(int from, int to) { emit dataChanged(this->index(from, 0), this->index(to, 1), {Qt::DisplayRole}); }

private:
    int m_rows;
};

class PaintSpy : public QObject {
public:
    int paints = 0;
    QRegion region;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            region += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

} // namespace

class TestTitleListView : public QObject {
    Q_OBJECT

private slots:
    void repaintsOnlyRowsOnScreen_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("repaints");
        QTest::newRow("every row") << 0 << 99999 << true;
        QTest::newRow("rows above the screen") << 0 << 100 << false;
        QTest::newRow("rows below the screen") << 60000 << 99999 << false;
        QTest::newRow("one row on screen") << 50003 << 50003 << true;
    }
    void repaintsOnlyRowsOnScreen()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, repaints);
        CountingModel model(100000);
        TitleListView view;
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.resize(300, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.scrollTo(model.index(50000, 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        PaintSpy spy;
        view.viewport()->installEventFilter(&spy);

        model.indexCalls = 0;
        model.suffix = QStringLiteral("*");
        model.changeAll(from, to);
        // The work is bounded by the rows on screen, not by the rows changed.
        QVERIFY2(model.indexCalls < 1000, qPrintable(QString::number(model.indexCalls)));
        QCoreApplication::processEvents();
        if (repaints) {
            QTRY_VERIFY(spy.paints > 0);
            // The row at the top of the screen is within what was repainted.
            QVERIFY(spy.region.intersects(view.visualRect(model.index(50003, 0))));
        } else {
            QCOMPARE(spy.paints, 0);
        }
    }
};

QTEST_MAIN(TestTitleListView)
#include "tst_titlelistview.moc"
