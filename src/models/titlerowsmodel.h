#pragma once
// What every list shares whose titles go onto a designed CD (the software
// list, the Find results, an album's melodies): the column captions, the Size
// column aligned right, rows that are selected and dragged but never edited,
// and the drag payload of the chosen rows.
#include "core/cds/designedcd.h"
#include "models/reorderablemodel.h"

#include <QStringList>
#include <vector>

namespace lorvo {

class TitleRowsModel : public ReorderableTableModel {
    Q_OBJECT
public:
    TitleRowsModel(QStringList captions, int sizeColumn, QObject* parent = nullptr);

    // The rows at the given indexes as a designed CD holds them, in list
    // order, each row once.
    std::vector<CDRow> titleRows(const QModelIndexList& indexes) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

protected:
    // The row shown at a position as a designed CD holds it.
    virtual CDRow cdRowAt(int row) const = 0;
    // The text alignment of a cell of the column: right for sizes.
    QVariant alignment(int column) const;
    // Shows the rows in a new order (display position -> row), in place of
    // `shown`; the selection and the current row follow their rows.
    void reorder(std::vector<int>& shown, std::vector<int> order);

private:
    QStringList m_captions;
    int m_sizeColumn;
};

} // namespace lorvo
