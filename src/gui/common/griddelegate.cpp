/*
 * Paints a cell as the base delegate does, then draws its grid lines on top.
 */
#include "gui/common/griddelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace lorvo {

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const QColor grid =
        QColor::fromRgba(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &option, option.widget)));
    painter->save();
    painter->setPen(grid.isValid() ? grid : option.palette.color(QPalette::Mid));
    // QRect's right and bottom are inclusive, so the lines lie inside the cell: at x 49 and y 19
    // for a 50 by 20 cell at 0,0.
    const QRect r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}

} // namespace lorvo
