#pragma once
// A report-style list of titles (the software list, the Find results, the
// melodies): Enter asks for Add, Space for View, a double
// click for Add, and a left-button drag of the selection starts once the mouse
// has moved 5 pixels across or down from where the button went down.
#include "gui/common/dragrunner.h"

#include <QPoint>
#include <QTreeView>

class QMimeData;

namespace lorvo {

class TitleListView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kDragThreshold = 5;

    explicit TitleListView(QWidget* parent = nullptr);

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
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void beginDrag();

    DragRunner m_dragRunner;
    QPoint m_pressPos;
    bool m_dragArmed = false;
};

} // namespace lorvo
