#pragma once
// Draws a CD tree's nodes: the text in the colour of the node's kind (the
// model's foreground), a selected node in white on a fill dark enough to read
// it, whatever selection colour the style would have used. The in-place
// editor is the standard one, without a length limit.
#include <QStyledItemDelegate>

namespace lorvo {

class CDTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The palette's highlight when white text reads well on it, else a dark blue.
    static QColor selectionFill(const QPalette& palette);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace lorvo
