#include "gui/cds/cdtreedelegate.h"

#include <QPalette>
#include <cmath>

namespace lorvo {

namespace {

// Relative luminance of a colour (sRGB), 0 for black to 1 for white.
double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Contrast of white text on a fill: 1 (none) to 21.
double contrastWithWhite(const QColor& fill)
{
    return 1.05 / (luminance(fill) + 0.05);
}

} // namespace

QColor CDTreeDelegate::selectionFill(const QPalette& palette)
{
    // Some styles select with a pale tint (and keep the normal text colour on
    // it); white needs a dark one. The bold text of the trees reads well from
    // a contrast of 3 on.
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    return contrastWithWhite(highlight) >= 3.0 ? highlight : QColor(0, 84, 166);
}

void CDTreeDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected))
        return;
    // Drawn as an unselected item on a fill of our own, so that no style can
    // put its own selected-text colour or a pale selection behind the white.
    option->state &= ~QStyle::State_Selected;
    option->backgroundBrush = selectionFill(option->palette);
    option->palette.setColor(QPalette::Text, Qt::white);
    option->palette.setColor(QPalette::HighlightedText, Qt::white);
}

} // namespace lorvo
