#pragma once
// A report-style list of titles (the software list, the Find results, the
// melodies): Enter asks for Add, Space for View, a double
// click for Add, and a left-button drag of the selection starts once the mouse
// has moved 5 pixels across or down from where the button went down.
//
// A table without grid or row header rather than a tree: a tree view keeps a
// layout record per row and rebuilds all of them after every reset or
// reorder, which at a million rows costs more than reading the catalogue.
// The table keeps a fixed row height and looks and moves like a list: whole
// rows, one focus frame across the current row, Home and End to the first
// and last row, Left and Right scroll, Tab leaves the list.
#include "gui/common/dragrunner.h"

#include <QPoint>
#include <QTableView>
#include <array>

class QMimeData;

namespace lorvo {

class TitleListView : public QTableView {
    Q_OBJECT
public:
    static constexpr int kDragThreshold = 5;

    explicit TitleListView(QWidget* parent = nullptr);

    // The column header, as a tree view names it.
    QHeaderView* header() const { return horizontalHeader(); }

    void setModel(QAbstractItemModel* model) override;

    // Runs a drag with the given payload. By default a QDrag from this view;
    // tests replace it to see the payload without a platform drag loop.
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }

signals:
    void addRequested();
    void viewRequested();

protected:
    // Repaints only the changed rows that are on screen.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void beginDrag();
    // Every row as high as the first one needs (the font's line without rows).
    void updateRowHeight();
    // The row of `index` across the viewport, for the focus frame.
    QRect rowRect(const QModelIndex& index) const;

    std::array<QMetaObject::Connection, 3> m_rowHeightWatch;
    DragRunner m_dragRunner;
    QPoint m_pressPos;
    bool m_dragArmed = false;
    bool m_rowHeightKnown = false; // taken from a row, not guessed
};

} // namespace lorvo
