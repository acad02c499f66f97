// Adding, removing, sorting, the list/tree switch, keys and drag and drop on
// the CD views.
#include "gui/cds/cdsetcontroller.h"

#include "core/cds/editrules.h"
#include "core/text/codec.h"
#include "gui/cds/cdmodels.h"
#include "gui/common/dialogs.h"

#include <QDropEvent>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTreeView>

namespace lorvo {

namespace {

// Whether node is one of the tree's nodes, found by address alone: a saved
// pointer may name a node that is gone and must not be followed.
bool isLiveNode(const CDTree& tree, const CDNode* node)
{
    if (!node)
        return false;
    // The null test above covers the default TreeState: reloadTree then takes the branch that
    // reports an empty selection.
    const std::vector<CDNode*> nodes = tree.preorder();
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

} // namespace

// ---------------------------------------------------------------- selection

std::vector<int> CDSetController::selectedRows(int index) const
{
    // The selection comes as ranges in no promised order, and several may touch the same row.
    // Ranges 4-5 and 1-2 give 4, 5, 1, 2 and end as 1, 2, 4, 5. Sorting has to come first, because
    // std::unique drops only neighbouring duplicates; callers rely on the order when they take
    // front() as the topmost row.
    std::vector<int> rows;
    const QItemSelectionModel* sel = m_w.lists[size_t(index)]->selectionModel();
    if (!sel)
        return rows;
    for (const QItemSelectionRange& range : sel->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

CDNode* CDSetController::selectedNode(int index) const
{
    // A view has no selection model until a model is set on it.
    const QItemSelectionModel* sel = m_w.trees[size_t(index)]->selectionModel();
    if (!sel)
        return nullptr;
    const QModelIndexList picked = sel->selectedIndexes();
    return picked.isEmpty() ? nullptr : m_treeModels[size_t(index)]->nodeForIndex(picked.first());
}

void CDSetController::selectNode(int index, const CDNode* node)
{
    QTreeView* tree = m_w.trees[size_t(index)];
    // A null node gives an invalid index, so selectNode(i, nullptr) clears the selection and the
    // current index. setViewMode relies on this when a title's ID is not found in the tree.
    const QModelIndex idx = m_treeModels[size_t(index)]->indexForNode(node);
    if (!idx.isValid()) {
        tree->selectionModel()->clear();
        return;
    }
    tree->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    tree->scrollTo(idx);
}

void CDSetController::selectRows(int index, const std::vector<int>& rows)
{
    QTreeView* list = m_w.lists[size_t(index)];
    const CDListModel* model = m_listModels[size_t(index)];
    QItemSelection selection;
    // Row numbers outside the model give an invalid index and are skipped.
    for (int r : rows) {
        const QModelIndex idx = model->indexForRow(r);
        if (idx.isValid())
            selection.select(idx, idx);
    }
    QItemSelectionModel* sel = list->selectionModel();
    // The indexes lie in the first column; the Rows flag widens each to its whole row. Passing
    // them in one call changes the selection in one step instead of row by row.
    sel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!rows.empty()) {
        const QModelIndex last = model->indexForRow(rows.back());
        // NoUpdate moves the keyboard position to the last row without touching the selection just
        // made; a plain setCurrentIndex on the view would reduce it to that one row.
        sel->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
        list->scrollTo(last);
    }
}

QSet<QByteArray> CDSetController::selectedIds(int index) const
{
    // Has to run before the core operation: the view's row numbers are looked up in c.rows, and
    // they match only while the model and the rows are in step.
    QSet<QByteArray> ids;
    const DesignedCD& c = cd(index);
    for (int r : selectedRows(index))
        ids.insert(c.rows[size_t(r)].id);
    return ids;
}

void CDSetController::reloadList(int index, const QSet<QByteArray>& keepSelected)
{
    m_listModels[size_t(index)]->refresh();
    if (keepSelected.isEmpty()) {
        onListSelectionChanged(index); // a reset clears the selection without a signal
        return;
    }
    // The rows are found again by ID, so a selected title that moved from row 0 to row 3 is
    // selected at row 3, and the ID of a title that has gone matches nothing.
    std::vector<int> rows;
    const DesignedCD& c = cd(index);
    for (size_t r = 0; r < c.rows.size(); ++r) {
        if (keepSelected.contains(c.rows[r].id))
            rows.push_back(int(r));
    }
    selectRows(index, rows);
}

// Has to be taken before the core operation, while the view's indexes still lead to the present
// nodes. The result holds bare pointers that own nothing and may outlive their nodes, so
// reloadTree uses them only for comparison until it has found them in the tree.
CDSetController::TreeState CDSetController::saveTree(int index) const
{
    TreeState state;
    state.selected = selectedNode(index);
    const QTreeView* view = m_w.trees[size_t(index)];
    const CDTreeModel* model = m_treeModels[size_t(index)];
    for (const CDNode* node : cd(index).tree.preorder()) {
        if (view->isExpanded(model->indexForNode(node)))
            state.expanded.insert(node);
    }
    return state;
}

void CDSetController::reloadTree(int index, const TreeState& state)
{
    QTreeView* view = m_w.trees[size_t(index)];
    CDTreeModel* model = m_treeModels[size_t(index)];
    const CDTree& tree = cd(index).tree;
    model->refresh();
    // Only nodes that still belong to the tree are looked at, so a pointer of
    // a removed node in the saved state matches nothing.
    for (const CDNode* node : tree.preorder()) {
        // The reset has collapsed the view, so the expanded nodes are opened one by one. Nodes
        // that joined the tree since the state was saved are not in the set and are not opened
        // here.
        if (state.expanded.contains(node))
            view->setExpanded(model->indexForNode(node), true);
    }
    if (isLiveNode(tree, state.selected))
        selectNode(index, state.selected);
    else
        onTreeSelectionChanged(index); // a reset clears the selection without a signal
}

// ---------------------------------------------------------------- add, remove

void CDSetController::addTitles(const std::vector<CDRow>& candidates)
{
    if (candidates.empty())
        return;
    const int i = currentIndex();
    DesignedCD& c = cd(i);
    // Both views are saved before AddToCD changes the rows and the tree.
    const QSet<QByteArray> listSelection = selectedIds(i);
    const TreeState treeState = saveTree(i);

    // The selected node is handed over as the place to add to only in tree mode; in list mode it
    // is null.
    const AddReport report =
        AddToCD(c, candidates, m_mode, m_mode == ViewMode::Tree ? treeState.selected : nullptr, m_sep);

    // In list mode a successful add drops the old selection, since the last added title is
    // selected below. In tree mode, or when nothing was added, the old selection returns. With
    // three candidates of which one is refused, list mode ends with the second added title
    // selected and one error box.
    reloadList(i, m_mode == ViewMode::List && report.added > 0 ? QSet<QByteArray>() : listSelection);
    reloadTree(i, treeState);
    m_w.trees[size_t(i)]->expandAll();
    if (report.added > 0) {
        if (m_mode == ViewMode::List) {
            const int row = FindRowByID(c.rows, report.lastAddedId);
            if (row >= 0)
                selectRows(i, {row});
        } else {
            selectNode(i, report.lastAddedNode);
        }
    }

    // The refusals come after the views have been rebuilt, because an error box runs its own event
    // loop and the views may be painted or used meanwhile.
    for (const AddRefusal& refusal : report.refusals) {
        m_dialogs.beep();
        if (refusal.reason == AddRefusal::Duplicate)
            m_dialogs.error(m_w.window,
                            QLatin1Char('"') + fromAnsi(refusal.title) + QStringLiteral("\" already  exists !!!"));
        else
            m_dialogs.error(m_w.window, QStringLiteral("Cannot add software in another software !!!"));
    }
    refreshFreeSpace();
}

void CDSetController::removeSelected()
{
    const int i = currentIndex();
    DesignedCD& c = cd(i);
    if (m_mode == ViewMode::List) {
        const std::vector<int> rows = selectedRows(i);
        if (rows.empty())
            return;
        // The saved state may name nodes that removeRows takes away; reloadTree matches them by
        // address and follows none that is missing.
        TreeState treeState = saveTree(i);
        removeRows(c, rows);
        reloadList(i, {});
        reloadTree(i, treeState);
        // If the selected node went with its row, the root takes over, so a later add in tree mode
        // has a selected node to start from.
        if (!selectedNode(i))
            selectNode(i, c.tree.root());
    } else {
        CDNode* node = selectedNode(i);
        // The root is refused here, so Delete on it does nothing.
        if (!node || node == c.tree.root())
            return;
        // The parent is read before the removal, after which node must not be used.
        CDNode* parent = node->parent();
        const QSet<QByteArray> listSelection = selectedIds(i);
        const TreeState treeState = saveTree(i);
        // When the removal is refused, the views and the free space are left alone.
        if (!removeNode(c, node))
            return;
        reloadList(i, listSelection);
        reloadTree(i, treeState);
        // The parent directory takes the selection, so the next add has a place.
        selectNode(i, parent);
    }
    refreshFreeSpace();
}

void CDSetController::columnClicked(int index, int column)
{
    if (index < 0 || index >= kCDCount)
        return;
    DesignedCD& c = cd(index);
    // The clicked column goes to comparisonForColumn as a plain number, so renumbering the model's
    // columns has to stop the build here instead of sorting by the wrong field.
    static_assert(CDListModel::Title == 0 && CDListModel::Size == 1 && CDListModel::CDName == 2);
    const Comparison cmp = comparisonForColumn(column, c.comparison);
    const QSet<QByteArray> listSelection = selectedIds(index);
    // A size text that is not a number can make the sort fail. The error is then shown and the
    // list is not reloaded, so its selection stays. After a successful sort the selection follows
    // the titles by ID.
    if (const std::optional<QString> failure = sortRows(c, cmp, m_sep)) {
        m_dialogs.error(m_w.window, *failure);
        return;
    }
    reloadList(index, listSelection);
}

// ---------------------------------------------------------------- view mode

void CDSetController::setViewMode(ViewMode mode)
{
    // Choosing the present mode again does nothing and sends no signal.
    if (mode == m_mode)
        return;
    m_mode = mode;
    for (QStackedWidget* stack : m_w.stacks)
        stack->setCurrentIndex(mode == ViewMode::List ? 0 : 1);

    const int i = currentIndex();
    const DesignedCD& c = cd(i);
    if (mode == ViewMode::List) {
        // The list is cleared first, so it ends with nothing selected when the tree has no
        // selection or a container selected; a container has no row to carry over.
        m_w.lists[size_t(i)]->selectionModel()->clearSelection();
        const CDNode* node = selectedNode(i);
        if (node && !node->isContainer()) {
            const int row = FindRowByID(c.rows, node->id());
            if (row >= 0)
                selectRows(i, {row});
        }
    } else {
        // An empty list selection leaves the tree's own selection as it was. Of several selected
        // rows only the topmost carries over: with rows 2 and 5 selected, the tree goes to the
        // title of row 2.
        const std::vector<int> rows = selectedRows(i);
        if (!rows.empty()) {
            m_w.trees[size_t(i)]->selectionModel()->clearSelection();
            selectNode(i, c.tree.FindNodeByID(c.rows[size_t(rows.front())].id));
        }
    }
    emit viewModeChanged(mode);
}

// ---------------------------------------------------------------- drag and drop

void CDSetController::registerDragSource(const QString& objectName, std::function<void(QAbstractItemView*)> add)
{
    // Registering a name again replaces the earlier function. The name must equal the view's
    // objectName, which is what dropOn looks up.
    m_dragSources[objectName] = std::move(add);
}

int CDSetController::treeIndexOf(QObject* view) const
{
    for (int i = 0; i < kCDCount; ++i) {
        if (m_w.trees[size_t(i)] == view)
            return i;
    }
    return -1;
}

int CDSetController::viewIndex(QObject* view, bool* isTree) const
{
    // isTree is written only on a match, so callers set it to a start value themselves.
    for (int i = 0; i < kCDCount; ++i) {
        if (m_w.lists[size_t(i)] == view) {
            *isTree = false;
            return i;
        }
        if (m_w.trees[size_t(i)] == view) {
            *isTree = true;
            return i;
        }
    }
    return -1;
}

bool CDSetController::dropAccepted(QAbstractItemView* target, QObject* source, const QPoint& pos) const
{
    bool targetIsTree = false;
    const int targetCD = viewIndex(target, &targetIsTree);
    if (targetCD < 0)
        return false;
    const int sourceTree = treeIndexOf(source);
    if (sourceTree >= 0) {
        // A node moves only inside its own tree, onto an accepted new parent.
        if (!targetIsTree || sourceTree != targetCD)
            return false;
        const DesignedCD& c = cd(targetCD);
        // The dragged node is taken from the tree's selection, not from the drag's data. Over
        // empty space indexAt gives an invalid index, hence a null node and a refusal.
        const CDNode* dragged = selectedNode(targetCD);
        const CDNode* under = m_treeModels[size_t(targetCD)]->nodeForIndex(target->indexAt(pos));
        return dragged && under && c.tree.acceptsMove(dragged, under);
    }
    // Any other item view counts as a list; the drop point plays no part.
    return qobject_cast<QAbstractItemView*>(source) != nullptr;
}

bool CDSetController::dropOn(QAbstractItemView* target, QObject* source, const QPoint& pos)
{
    // The check is repeated for the drop itself. Its success also guarantees what follows: dragged
    // and under are not null for a tree source, and the cast of any other source succeeds.
    if (!dropAccepted(target, source, pos))
        return false;
    const int sourceTree = treeIndexOf(source);
    if (sourceTree >= 0) {
        DesignedCD& c = cd(sourceTree);
        CDNode* dragged = selectedNode(sourceTree);
        CDNode* under = m_treeModels[size_t(sourceTree)]->nodeForIndex(target->indexAt(pos));
        if (under->isInSubtreeOf(dragged))
            return true; // accepted, but a node cannot go inside itself
        // dragged and under are used again after the move, so move has to keep the same node
        // objects. The new parent is then opened so that the moved node can be seen.
        const TreeState state = saveTree(sourceTree);
        c.tree.move(dragged, under);
        reloadTree(sourceTree, state);
        m_w.trees[size_t(sourceTree)]->setExpanded(m_treeModels[size_t(sourceTree)]->indexForNode(under), true);
        selectNode(sourceTree, dragged);
        return true;
    }
    auto* list = qobject_cast<QAbstractItemView*>(source);
    const auto it = m_dragSources.find(list->objectName());
    if (it == m_dragSources.end())
        return true; // accepted while dragging, but an unknown list adds nothing
    // The add may show message boxes, which must not open inside the
    // platform's drag loop; it runs as soon as the drop has returned.
    QPointer<QAbstractItemView> guard(list);
    // The queued call holds its own copy of the function, so a later change to m_dragSources does
    // not affect it. Using this as the context drops the call if the controller is destroyed
    // first, and the guard covers a source view that has gone.
    std::function<void(QAbstractItemView*)> add = it->second;
    QMetaObject::invokeMethod(
        this,
        [guard, add] {
            if (guard)
                add(guard.data());
        },
        Qt::QueuedConnection);
    // True means the drop was accepted; the add has not run yet.
    return true;
}

// ---------------------------------------------------------------- events

bool CDSetController::eventFilter(QObject* watched, QEvent* event)
{
    bool isTree = false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (viewIndex(watched, &isTree) >= 0) {
            auto* key = static_cast<QKeyEvent*>(event);
            // With a modifier held the key goes on to the view. That includes Delete on the
            // numeric keypad, which Qt reports with KeypadModifier. Returning true for a handled
            // key keeps the view from acting on it as well, such as changing the selection on
            // Space.
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
                removeSelected();
                return true;
            }
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                emit viewRequested();
                return true;
            }
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // Drag events are handled only when the watched object is the viewport of a CD view; for
        // the view itself the test fails and the event passes on.
        auto* view = qobject_cast<QAbstractItemView*>(watched ? watched->parent() : nullptr);
        const int targetCD = view && view->viewport() == watched ? viewIndex(view, &isTree) : -1;
        if (targetCD < 0)
            break;
        auto* drop = static_cast<QDropEvent*>(event);
        const QPoint pos = drop->position().toPoint();
        bool accepted = false;
        // Qt sends no DragMove to a widget that refused the DragEnter. A node that enters its own
        // tree over an unsuitable spot is therefore accepted at first, or it could not be dropped
        // anywhere in that tree.
        if (event->type() == QEvent::DragEnter && treeIndexOf(drop->source()) >= 0)
            accepted = isTree && treeIndexOf(drop->source()) == targetCD; // the moves then decide node by node
        else if (event->type() == QEvent::Drop)
            accepted = dropOn(view, drop->source(), pos);
        else
            accepted = dropAccepted(view, drop->source(), pos);
        if (accepted) {
            // A copy: a source view must never remove its rows after the drop.
            if (drop->possibleActions() & Qt::CopyAction)
                drop->setDropAction(Qt::CopyAction);
            // accept() keeps the copy action set above, whereas acceptProposedAction() would put
            // the proposed action back, possibly a move.
            drop->accept();
        } else {
            drop->ignore();
        }
        // The event is consumed even when refused, so the view's own drag handling does not run
        // and cannot overrule the decision.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lorvo
