#pragma once
// Grid lines between the cells of a report-style list, drawn under each cell's
// right and bottom edge in the style's grid colour.
#include <QStyledItemDelegate>

namespace lorvo {

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace lorvo
