#include "gui/cds/cdtreedelegate.h"

#include "gui/common/widgetstyle.h"

#include <QPalette>

namespace lorvo {

void CDTreeDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected))
        return;
    // Drawn as an unselected item on a fill of our own, so that no style can
    // put its own selected-text colour or a pale selection behind the text.
    option->state &= ~QStyle::State_Selected;
    const SelectionColours selection = listSelection(option->palette);
    option->backgroundBrush = selection.fill;
    option->palette.setColor(QPalette::Text, selection.text);
    option->palette.setColor(QPalette::HighlightedText, selection.text);
}

} // namespace lorvo
