#include "gui/common/titlelistview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>

namespace lorvo {

namespace {

// The list draws one focus frame across the current row itself, as a list
// does, instead of one around the current cell.
class RowCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

TitleListView::TitleListView(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new RowCellDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab goes on to the next control, as from any list.
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* columns = horizontalHeader();
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setStretchLastSection(true);
    // Drag-enabled so that a press on a selected row keeps the whole selection for
    // the drag; the drag itself starts here at 5 pixels, not at the platform distance.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    updateRowHeight();
}

void TitleListView::setModel(QAbstractItemModel* model)
{
    for (QMetaObject::Connection& c : m_rowHeightWatch)
        disconnect(c);
    QTableView::setModel(model);
    if (model) {
        // Row 0 decides the height, as in a list of rows of one height.
        m_rowHeightWatch = {connect(model, &QAbstractItemModel::modelReset, this, &TitleListView::updateRowHeight),
                            connect(model, &QAbstractItemModel::rowsInserted, this, &TitleListView::updateRowHeight),
                            connect(model, &QAbstractItemModel::layoutChanged, this, &TitleListView::updateRowHeight)};
    }
    updateRowHeight();
}

void TitleListView::updateRowHeight()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int height = 0;
    const QAbstractItemModel* m = model();
    if (m && m->rowCount() > 0) {
        for (int column = 0; column < m->columnCount(); ++column) {
            if (isColumnHidden(column))
                continue;
            const QModelIndex index = m->index(0, column);
            height = std::max(height, itemDelegateForIndex(index)->sizeHint(option, index).height());
        }
    }
    if (height <= 0) {
        // An empty list keeps the height its rows had.
        if (m_rowHeightKnown)
            return;
        option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        option.text = QStringLiteral("Xg");
        option.decorationSize = iconSize().isValid() ? iconSize() : QSize(16, 16);
        height = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    } else {
        m_rowHeightKnown = true;
    }
    QHeaderView* rows = verticalHeader();
    if (rows->defaultSectionSize() == height)
        return;
    // The header would report every row's new height one by one, which a
    // list of a million rows cannot afford: the view is laid out once instead.
    {
        const QSignalBlocker quiet(rows);
        rows->setDefaultSectionSize(height);
    }
    updateGeometries();
    viewport()->update();
}

void TitleListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // A change of every row of a long list (the fit marks after a capacity
    // change) repaints what is on screen of it, or nothing.
    const int first = rowAt(0);
    if (first >= 0 && topLeft.isValid() && bottomRight.isValid() && !topLeft.parent().isValid() &&
        topLeft != bottomRight) {
        const int lastOnScreen = rowAt(viewport()->height() - 1);
        const int from = std::max(topLeft.row(), first);
        const int to = std::min(bottomRight.row(), lastOnScreen >= 0 ? lastOnScreen : model()->rowCount() - 1);
        if (from <= to) {
            const int top = rowViewportPosition(from);
            viewport()->update(QRect(0, top, viewport()->width(), rowViewportPosition(to) + rowHeight(to) - top));
        }
        return;
    }
    QTableView::dataChanged(topLeft, bottomRight, roles);
}

void TitleListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The focus frame spans the row: both rows are repainted whole.
    for (const QModelIndex& index : {previous, current}) {
        if (index.isValid())
            viewport()->update(rowRect(index));
    }
}

QRect TitleListView::rowRect(const QModelIndex& index) const
{
    const QRect cell = visualRect(index);
    const int right = std::min(viewport()->width(), horizontalHeader()->length() - horizontalOffset());
    return QRect(0, cell.top(), right, cell.height());
}

QModelIndex TitleListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    switch (cursorAction) {
    case MoveHome:
    case MoveEnd:
        // The first and last row, not the row's first and last column.
        return QTableView::moveCursor(cursorAction, modifiers | Qt::ControlModifier);
    case MoveLeft:
    case MoveRight:
        // Rows are whole: across is scrolling.
        horizontalScrollBar()->triggerAction(cursorAction == MoveLeft ? QAbstractSlider::SliderSingleStepSub
                                                                      : QAbstractSlider::SliderSingleStepAdd);
        return currentIndex();
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

void TitleListView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !(hasFocus() || viewport()->hasFocus()))
        return;
    const QRect row = rowRect(current);
    if (!row.isValid() || !row.intersects(event->rect()))
        return;
    QPainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = row;
    option.state |= QStyle::State_KeyboardFocusChange;
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
    const bool selected = selectionModel() && selectionModel()->isSelected(current);
    option.backgroundColor = palette().color(group, selected ? QPalette::Highlight : QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void TitleListView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_rowHeightKnown = false;
        updateRowHeight();
    }
}

void TitleListView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit addRequested();
        event->accept();
        return;
    case Qt::Key_Space:
        if (event->modifiers() == Qt::NoModifier) {
            emit viewRequested();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void TitleListView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    // The click has already selected the row under the mouse.
    m_dragArmed = event->button() == Qt::LeftButton && selectionModel() && selectionModel()->hasSelection();
    m_pressPos = event->position().toPoint();
}

void TitleListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragArmed && (event->buttons() & Qt::LeftButton)) {
        const QPoint d = event->position().toPoint() - m_pressPos;
        if (std::max(std::abs(d.x()), std::abs(d.y())) >= kDragThreshold) {
            m_dragArmed = false;
            beginDrag();
            return;
        }
        // Below the threshold the press stays a plain click: no rubber band.
        return;
    }
    // Other buttons start nothing.
    if (event->buttons() != Qt::NoButton && !(event->buttons() & Qt::LeftButton))
        return;
    QTableView::mouseMoveEvent(event);
}

void TitleListView::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragArmed = false;
    QTableView::mouseReleaseEvent(event);
}

void TitleListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_dragArmed = false;
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit addRequested();
}

void TitleListView::startDrag(Qt::DropActions)
{
    beginDrag();
}

void TitleListView::beginDrag()
{
    if (!model() || !selectionModel())
        return;
    QMimeData* mime = model()->mimeData(selectionModel()->selectedRows());
    if (!mime)
        return;
    runDrag(this, mime, m_dragRunner);
}

} // namespace lorvo
