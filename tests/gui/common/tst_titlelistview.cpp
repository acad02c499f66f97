// The title list view repaints the changed rows that are on screen, and only
// works on those: a change of every row of a long list stays cheap. It moves
// and looks like a list of whole rows.
#include "gui/common/titlelistview.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <optional>

using namespace lorvo;

namespace {

// Rows "row N" in two columns; counts the indexes the view asks for.
class CountingModel : public QAbstractTableModel {
public:
    explicit CountingModel(int rows) : m_rows(rows) {}
    mutable int indexCalls = 0;
    QString suffix;
    std::optional<QFont> font;
    void reset(int rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        ++indexCalls;
        return QAbstractTableModel::index(row, column, parent);
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::FontRole && font)
            return *font;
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

// A list of `rows` rows, 300 pixels square, on screen.
struct ShownList {
    explicit ShownList(int rows) : model(rows)
    {
        view.setModel(&model);
        view.resize(300, 300);
        view.show();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&view); }
    CountingModel model;
    TitleListView view;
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
        ShownList list(100000);
        QVERIFY(list.exposed());
        CountingModel& model = list.model;
        TitleListView& view = list.view;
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

    // Keys move between rows as in a list: Home and End reach the first and
    // last row, Left and Right leave the current row as it is, and Tab leaves
    // the list.
    void keysMoveByRows_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("keepsFocus");
        QTest::newRow("Home") << int(Qt::Key_Home) << 50 << 0 << true;
        QTest::newRow("End") << int(Qt::Key_End) << 50 << 99 << true;
        QTest::newRow("Down") << int(Qt::Key_Down) << 50 << 51 << true;
        QTest::newRow("Left") << int(Qt::Key_Left) << 50 << 50 << true;
        QTest::newRow("Right") << int(Qt::Key_Right) << 50 << 50 << true;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 50 << 50 << false;
    }
    void keysMoveByRows()
    {
        QFETCH(int, key);
        QFETCH(int, startRow);
        QFETCH(int, row);
        QFETCH(bool, keepsFocus);
        CountingModel model(100);
        QWidget window;
        auto* view = new TitleListView(&window);
        view->setModel(&model);
        auto* next = new QLineEdit(&window);
        next->move(0, 320);
        view->resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->setFocus();
        view->setCurrentIndex(model.index(startRow, 1));
        QTest::keyClick(view, Qt::Key(key));
        QCOMPARE(view->currentIndex().row(), row);
        QCOMPARE(view->hasFocus(), keepsFocus);
    }

    // Rows are as high as their text needs, not a header section's default.
    void rowsFitTheirText()
    {
        CountingModel model(10);
        TitleListView view;
        view.setModel(&model);
        QVERIFY(view.rowHeight(0) >= view.fontMetrics().height());
        QVERIFY2(view.rowHeight(0) <= view.fontMetrics().height() + 8, qPrintable(QString::number(view.rowHeight(0))));
        QFont larger = view.font();
        larger.setPointSize(larger.pointSize() * 2);
        view.setFont(larger);
        QVERIFY(view.rowHeight(0) >= QFontMetrics(larger).height());
    }

    // Rows taller than the guess for an empty list (a large font) take their
    // height at once, without the header reporting each row on its own.
    void rowHeightChangesInOneStep()
    {
        CountingModel model(0);
        TitleListView view;
        view.setModel(&model);
        const int guessed = view.verticalHeader()->defaultSectionSize();
        QFont large = view.font();
        large.setPointSize(large.pointSize() * 3);
        model.font = large;
        QSignalSpy resized(view.verticalHeader(), &QHeaderView::sectionResized);
        model.reset(10000);
        QVERIFY(view.rowHeight(9999) > guessed);
        QVERIFY(view.rowHeight(9999) >= QFontMetrics(large).height());
        QCOMPARE(resized.count(), 0);
        // An empty list keeps the height its rows had.
        model.reset(0);
        model.reset(10);
        QVERIFY(view.rowHeight(0) >= QFontMetrics(large).height());
    }

    // The focus frame spans the current row: moving it repaints both rows whole.
    void currentRowRepaintsWhole()
    {
        ShownList list(100);
        QVERIFY(list.exposed());
        CountingModel& model = list.model;
        TitleListView& view = list.view;
        view.setFocus();
        view.setCurrentIndex(model.index(2, 1));
        QCoreApplication::processEvents();
        PaintSpy spy;
        view.viewport()->installEventFilter(&spy);
        view.setCurrentIndex(model.index(3, 1));
        QTRY_VERIFY(spy.paints > 0);
        for (int row : {2, 3}) {
            const QRect first = view.visualRect(model.index(row, 0));
            QVERIFY2(spy.region.contains(first.center()), qPrintable(QString::number(row)));
        }
    }
};

QTEST_MAIN(TestTitleListView)
#include "tst_titlelistview.moc"
