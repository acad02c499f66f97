#pragma once
// The view of a designed CD's list or tree: Delete asks for Remove and Space
// for View; a tree drags its selected node (never the root) as a copy, so the
// move is the model's alone and the view never removes a row by itself.
#include <QTreeView>

namespace lorvo {

class CDView : public QTreeView {
    Q_OBJECT
public:
    explicit CDView(QWidget* parent = nullptr);

signals:
    void removeRequested();
    void viewRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
};

} // namespace lorvo
