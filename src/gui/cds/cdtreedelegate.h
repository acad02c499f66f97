#pragma once
// Draws a CD tree's nodes: the text in the colour of the node's kind (the
// model's foreground), a selected node in the list selection's colours
// (listSelection), whatever selection colour the style would have used. The in-place
// editor is the standard one, without a length limit.
#include <QStyledItemDelegate>

namespace lorvo {

class CDTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace lorvo
