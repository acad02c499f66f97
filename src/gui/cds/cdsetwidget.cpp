/*
 * Shows the set's CDs on tabs, each with a list and a tree over the same content, and gives the
 * label, capacity, client name and free space their fields. User actions go to the CDSet, whose
 * signals bring the result back to the views and fields, so the set stays the one holder of the
 * data. A content change follows one order: snapshot, change the set, restore a selection, then
 * recordStep, which puts a step on that CD's own undo stack. Two flags are shared by these paths:
 * m_quietFreeSpace holds back the free space refresh during a bulk change, and m_replaying stops
 * undo and redo from recording new steps.
 */
#include "gui/cds/cdsetwidget.h"

#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "gui/cds/cdtreedelegate.h"
#include "gui/cds/cdview.h"
#include "gui/cds/integeredit.h"
#include "gui/common/accessibility.h"
#include "gui/common/contextmenu.h"
#include "gui/common/dialogs.h"
#include "gui/common/griddelegate.h"
#include "gui/common/typedtext.h"
#include "gui/common/widgetstyle.h"
#include "models/capacitydescription.h"
#include "models/cdmodels.h"
#include "models/cdset.h"
#include "models/titlerowsmime.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>
#include <utility>

namespace lorvo {

namespace {

// Limits for the validators of the label and client fields. They bound what is typed there and are
// not applied again when the text is handed to the set.
constexpr int kLabelTypedLength = 11;
constexpr int kClientTypedLength = 11;

// The layout makes the group box the parent of the content. The box is returned so that the call
// can stand inside addWidget.
QGroupBox* groupWith(QGroupBox* gb, QWidget* content)
{
    auto* l = new QVBoxLayout(gb);
    l->setContentsMargins(4, 2, 4, 4);
    l->addWidget(content);
    return gb;
}

// A view's new hint, also in the status bar when the mouse rests on the view
// while its selection changes (a click does that).
void showViewHint(QWidget* view, const QString& hint)
{
    setHint(view, hint);
    if (view->isVisible() && view->underMouse()) {
        // sendEvent delivers before it returns, so the event may live on the stack.
        QStatusTipEvent tip(hint);
        QCoreApplication::sendEvent(view, &tip);
    }
}

} // namespace

CDSetWidget::CDSetWidget(Dialogs& dialogs, char decimalSeparator, qint32 defaultCapacity, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_set(std::make_unique<CDSet>(decimalSeparator, defaultCapacity))
{
    // The pages and fields must exist before the loop below, which sets up their views and writes
    // the tab texts.
    buildPages();
    buildFields();
    setAccessibleName(QStringLiteral("Designed CDs"));
    m_fields->setAccessibleName(QStringLiteral("Current CD"));
    m_history = new QUndoGroup(this);
    for (int i = 0; i < kCDCount; ++i) {
        auto* stack = new QUndoStack(m_history);
        m_history->addStack(stack);
        m_histories[size_t(i)] = stack;
        // The stack's clean state drives the tab's tooltip: the first unsaved step sets the hint,
        // and a save, or an undo back to the saved state, removes it.
        connect(stack, &QUndoStack::cleanChanged, this,
                [this, i](bool clean) { m_pages->setTabToolTip(i, clean ? QString() : unsavedHint()); });
        setUpList(i);
        setUpTree(i);
        m_pages->setTabText(i, fromAnsi(cd(i).cdLabel));
        // Works only after setUpTree, because the selection model it uses comes with the tree's
        // model.
        selectNode(i, cd(i).tree.root());
    }
    // The first page and the fields are filled before the connections below are made, so these
    // starting values do not come back as edits.
    m_pages->setCurrentIndex(0);
    m_history->setActiveStack(m_histories[0]);
    m_efLabel->setText(fromAnsi(cd(0).cdLabel));
    m_efCapacity->setValue(defaultCapacity);
    m_efClient->setText(fromAnsi(m_set->client()));
    refreshFreeSpace();

    connect(m_pages, &QTabWidget::currentChanged, this, &CDSetWidget::pageChanged);
    connect(m_efLabel, &QLineEdit::textChanged, this, &CDSetWidget::labelEdited);
    connect(m_efCapacity, &QLineEdit::textChanged, this, &CDSetWidget::capacityEdited);
    connect(m_efCapacity, &TIntegerEdit::inputError, this, [this] { m_dialogs.beep(); });
    // Typing a client name pushes no step of its own. The name belongs to the whole set and
    // travels inside the content snapshots instead.
    connect(m_efClient, &QLineEdit::textChanged, this, [this](const QString& text) { m_set->setClient(toAnsi(text)); });

    // One command can change the content several times. The quiet flag leaves the refresh to the
    // end of the command, which also keeps refreshFreeSpace from showing its error box more than
    // once.
    connect(m_set.get(), &CDSet::contentChanged, this, [this](int i) {
        emit titlesChanged(i);
        if (i == currentIndex() && !m_quietFreeSpace)
            refreshFreeSpace();
    });
    connect(m_set.get(), &CDSet::capacityChanged, this, [this](int i) {
        // The capacity of a hidden CD needs no work here, since pageChanged fills the field when
        // its tab is shown.
        if (i != currentIndex())
            return;
        // A capacity typed into the field is not written back into it (an
        // empty field reads as 0 and stays empty).
        if (m_efCapacity->Value() != cd(i).cdCapacity)
            m_efCapacity->setValue(cd(i).cdCapacity);
        if (!m_quietFreeSpace)
            refreshFreeSpace();
    });
    connect(m_set.get(), &CDSet::labelChanged, this, &CDSetWidget::showLabel);
    // The text is written only if it differs, because setText moves the cursor to the end and
    // would disturb someone typing in the middle of the name.
    connect(m_set.get(), &CDSet::clientChanged, this, [this] {
        const QString text = fromAnsi(m_set->client());
        if (m_efClient->text() != text)
            m_efClient->setText(text);
    });
    connect(m_set.get(), &CDSet::viewModeChanged, this, [this](ViewMode mode) {
        // The view mode is one for the set, so the stacks of the hidden tabs switch as well.
        for (QStackedWidget* stack : m_stacks)
            stack->setCurrentIndex(mode == ViewMode::List ? 0 : 1);
        emit viewModeChanged(mode);
    });
}

CDSetWidget::~CDSetWidget()
{
    // The histories go first: their steps refer to this widget.
    for (QUndoStack* stack : m_histories)
        disconnect(stack, nullptr, this, nullptr);
    // The stacks are children of the group and go with it, along with the steps they own. They
    // were disconnected first because a stack that empties itself can still report a change of its
    // clean state.
    delete m_history;
    // The views go after this body, the CD set with its models before them.
    for (int i = 0; i < kCDCount; ++i) {
        m_lists[size_t(i)]->setModel(nullptr);
        m_trees[size_t(i)]->setModel(nullptr);
    }
    // buildFields makes the panel without a parent. Once a layout has adopted it, that parent
    // deletes it; otherwise it has no other owner than this widget.
    if (!m_fields->parent())
        delete m_fields;
}

// ---------------------------------------------------------------- building

void CDSetWidget::buildPages()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each tab stacks its list (index 0) over its tree (index 1).
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->setAccessibleName(QStringLiteral("Designed CDs"));
    m_pages->setAccessibleDescription(QStringLiteral("Ctrl+Tab and Alt+1 to Alt+3 switch between the CDs"));
    // Object names count from 1 while the arrays count from 0: index 0 gets tsCD1, stackCD1, lvCD1
    // and tvCD1.
    for (int i = 0; i < kCDCount; ++i) {
        const QString n = QString::number(i + 1);
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("tsCD") + n);
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(2, 2, 2, 2);
        auto* stack = new QStackedWidget;
        stack->setObjectName(QStringLiteral("stackCD") + n);
        auto* list = new CDView;
        list->setObjectName(QStringLiteral("lvCD") + n);
        list->setAccessibleName(QStringLiteral("Designed CD ") + n);
        list->setAccessibleDescription(QStringLiteral("Delete removes the selected titles, Space shows an album's "
                                                      "melodies, Shift+F10 opens the list's commands"));
        auto* tree = new CDView;
        tree->setObjectName(QStringLiteral("tvCD") + n);
        tree->setAccessibleName(QStringLiteral("Designed CD ") + n);
        tree->setAccessibleDescription(QStringLiteral("Delete removes the selected node, F2 renames a directory, "
                                                      "Space shows an album's melodies, Shift+F10 opens the tree's "
                                                      "commands"));
        stack->addWidget(list);
        stack->addWidget(tree);
        stack->setCurrentIndex(0); // list mode at start
        sheetLayout->addWidget(stack);
        // The tab starts without text; the constructor writes the CD's label on it once the views
        // are set up.
        m_pages->addTab(sheet, QString());
        m_stacks[size_t(i)] = stack;
        m_lists[size_t(i)] = list;
        m_trees[size_t(i)] = tree;
    }
    // Titles dragged from one CD reach another through its tab: a drag that
    // rests on a tab (the style's delay, half a second) shows that CD.
    m_pages->tabBar()->setChangeCurrentOnDrag(true);
    // A widget receives drag events only if it accepts drops, and the switch on a resting drag
    // depends on them.
    m_pages->tabBar()->setAcceptDrops(true);
    layout->addWidget(m_pages);
}

void CDSetWidget::buildFields()
{
    // Left without a parent on purpose of placement elsewhere: the panel is not part of this
    // widget's own layout, which holds only the tabs.
    m_fields = new QWidget;
    m_fields->setObjectName(QStringLiteral("pnlCDFields"));
    auto* grid = new QGridLayout(m_fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);

    m_efLabel = new QLineEdit;
    m_efLabel->setObjectName(QStringLiteral("efLabel"));
    m_efLabel->setValidator(new TypedTextValidator(m_efLabel, kLabelTypedLength));
    makeBold(m_efLabel);
    setHint(m_efLabel, QStringLiteral("Volume Label"));
    grid->addWidget(groupWith(captionedGroup(QStringLiteral("Volume Label"), "gbVolumeLabel"), m_efLabel), 0, 0);

    m_efCapacity = new TIntegerEdit;
    m_efCapacity->setObjectName(QStringLiteral("efCapacity"));
    makeBold(m_efCapacity);
    setHint(m_efCapacity, QStringLiteral("Capacity"));
    grid->addWidget(groupWith(captionedGroup(QStringLiteral("Capacity"), "gbCapacity"), m_efCapacity), 0, 1);

    m_efClient = new QLineEdit;
    m_efClient->setObjectName(QStringLiteral("efClient"));
    m_efClient->setValidator(new TypedTextValidator(m_efClient, kClientTypedLength));
    makeBold(m_efClient);
    setHint(m_efClient, QStringLiteral("Client Name"));
    grid->addWidget(groupWith(captionedGroup(QStringLiteral("Client Name"), "gbClientName"), m_efClient), 1, 0);

    auto* freeBox = new QWidget;
    auto* freeLayout = new QGridLayout(freeBox);
    freeLayout->setContentsMargins(2, 6, 2, 2);
    freeLayout->setSpacing(2);
    auto* freeCaption = new QLabel(QStringLiteral("Free  (Mb)"));
    m_lblFree = new QLabel;
    m_lblFree->setObjectName(QStringLiteral("lblFree"));
    readWithCaption(m_lblFree, QStringLiteral("Free (Mb)"));
    m_lblFree->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    makeBold(m_lblFree);
    m_capacityBar = new QProgressBar;
    m_capacityBar->setObjectName(QStringLiteral("pbCapacity"));
    m_capacityBar->setAccessibleName(QStringLiteral("Used space"));
    m_capacityBar->setRange(0, 1);
    m_capacityBar->setValue(0);
    m_capacityBar->setAlignment(Qt::AlignCenter);
    m_capacityBar->setFixedHeight(16);
    m_capacityBar->setTextVisible(true);
    // Kept before any colour is changed, so updateCapacityBar can start from it and lose the red
    // again when the CD fits.
    m_barPalette = m_capacityBar->palette();
    // The caption and a long negative figure do not fit side by side in the
    // column: the figure goes below its caption, and the bar gets the whole
    // width of the column so its text stays readable.
    freeLayout->addWidget(freeCaption, 0, 0);
    freeLayout->addWidget(m_lblFree, 1, 0);
    grid->addWidget(freeBox, 1, 1);
    grid->addWidget(m_capacityBar, 2, 0, 1, 2);
}

void CDSetWidget::setUpList(int index)
{
    CDView* list = m_lists[size_t(index)];
    CDListModel* model = m_set->listModel(index);
    // Setting the model gives the view a new selection model, so this has to come before the
    // connection to selectionModel() below.
    list->setModel(model);
    setReportStyle(list);
    setTitleColumns(list);
    list->setItemDelegate(new GridDelegate(list)); // report-style with grid lines
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Titles dropped from any list land through the model; the list drags its
    // selected titles to the other CDs, as a move unless Ctrl makes it a copy.
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    // In overwrite mode Qt does not remove the dragged rows itself after a move. takeFromSource
    // does that later, and only for the titles that found a place on the other CD.
    list->setDragDropOverwriteMode(true);
    connect(model, &CDListModel::titlesDropped, this,
            [this, index](const TitleRows& payload, Qt::DropAction action) { titlesDropped(index, payload, action); });

    connect(list->header(), &QHeaderView::sectionClicked, this,
            [this, index](int column) { columnClicked(index, column); });
    // Worked out once and shared by the lists of all CDs, as it depends on kCDOrders alone.
    static const std::vector<int> sortColumns = orderColumns(kCDOrders);
    // The commands are passed as a function that reads m_listCommands, because setMenuCommands
    // fills that member only after construction.
    setSortableListMenus(
        list, [this] { return m_listCommands; }, sortColumns,
        [this, index](int column) { columnClicked(index, column); });
    connect(list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { removeSelected(); });
    connect(list, &CDView::removeRequested, this, &CDSetWidget::removeSelected);
    connect(list, &CDView::viewRequested, this, &CDSetWidget::viewRequested);
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, index] { onListSelectionChanged(index); });
    // A model reset drops the selection without a selectionChanged signal, so the handler is
    // called from here as well.
    connect(model, &QAbstractItemModel::modelReset, this, [this, index] { onListSelectionChanged(index); });
}

void CDSetWidget::setUpTree(int index)
{
    CDView* tree = m_trees[size_t(index)];
    CDTreeModel* model = m_set->treeModel(index);
    tree->setModel(model);
    tree->setHeaderHidden(true);
    tree->setIndentation(19);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The root and directories are renamed in place (the model says which),
    // started by F2 or a click on the selected node as on any desktop tree.
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    tree->setItemDelegate(new CDTreeDelegate(tree));
    makeBold(tree);
    paintListBackground(tree);
    // A node drags itself (the root is not drag-enabled) onto the node under
    // the pointer, or to another CD as a move unless Ctrl makes it a copy;
    // titles from the lists and the other CDs drop anywhere.
    tree->setDragDropMode(QAbstractItemView::DragDrop);
    tree->setSelectsByDragging(false);
    tree->setDefaultDropAction(Qt::MoveAction);
    // As with the lists, Qt is kept from removing the dragged node on its own. Within a tree
    // moveNode does the moving, and between CDs takeFromSource clears the source.
    tree->setDragDropOverwriteMode(true);
    tree->setDropIndicatorShown(true);
    connect(model, &CDTreeModel::titlesDropped, this,
            [this, index](const TitleRows& payload, Qt::DropAction action) { titlesDropped(index, payload, action); });
    connect(model, &CDTreeModel::nodeDropped, this,
            [this, index](CDNode* node, CDNode* target) { nodeDropped(index, node, target); });
    // The handler's result tells the model whether the new name was taken; false means that the
    // set refused it and nothing changed.
    model->setRenameHandler(
        [this, index](CDNode* node, const QString& text) { return nodeRenamed(index, node, text); });
    tree->expandAll();

    // The member is read when the menu is filled, so commands set after construction appear too.
    setContextMenu(tree, [this](QMenu* menu) { addToMenu(menu, m_treeCommands); });
    connect(tree, &CDView::removeRequested, this, &CDSetWidget::removeSelected);
    connect(tree, &CDView::viewRequested, this, &CDSetWidget::viewRequested);
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, index] { onTreeSelectionChanged(index); });
    // A reset loses both the open branches and the selection, the latter without a signal. The
    // tree is opened again first, then the missing selection change is reported.
    connect(model, &QAbstractItemModel::modelReset, this, [this, index] {
        expandAll(index);
        onTreeSelectionChanged(index);
    });
}

// ---------------------------------------------------------------- state

int CDSetWidget::currentIndex() const
{
    // Falls back to 0 when the tab widget has no valid page, so callers can use the result as an
    // array index without a check.
    const int i = m_pages->currentIndex();
    return CDSet::isIndex(i) ? i : 0;
}

void CDSetWidget::setCurrentIndex(int index)
{
    if (CDSet::isIndex(index))
        m_pages->setCurrentIndex(index);
}

ViewMode CDSetWidget::viewMode() const
{
    return m_set->viewMode();
}

const DesignedCD& CDSetWidget::cd(int index) const
{
    return m_set->cd(index);
}

QByteArray CDSetWidget::client() const
{
    return m_set->client();
}

std::vector<int> CDSetWidget::selectedRows(int index) const
{
    // Gives the rows in ascending order and without repeats. Callers rely on this when they take
    // the front element as the topmost selected title.
    std::vector<int> rows;
    const QItemSelectionModel* sel = m_lists[size_t(index)]->selectionModel();
    for (const QItemSelectionRange& range : sel->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    }
    // Ranges come in the order in which they were selected and may cover a row twice. Ranges 4 to
    // 5 and 1 to 2 become 1, 2, 4, 5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

CDNode* CDSetWidget::selectedNode(int index) const
{
    // The tree uses single selection, so the first index is the whole selection. Null means that
    // no node is selected, and callers have to allow for it.
    const QModelIndexList picked = m_trees[size_t(index)]->selectionModel()->selectedIndexes();
    return picked.isEmpty() ? nullptr : m_set->treeModel(index)->nodeForIndex(picked.first());
}

void CDSetWidget::selectRows(int index, const std::vector<int>& rows)
{
    CDView* list = m_lists[size_t(index)];
    const CDListModel* model = m_set->listModel(index);
    QItemSelection selection;
    for (int r : rows) {
        // Rows the model has no index for are left out, so a stale number or a -1 from a failed
        // search selects nothing.
        const QModelIndex idx = model->indexForRow(r);
        if (idx.isValid())
            selection.select(idx, idx);
    }
    QItemSelectionModel* sel = list->selectionModel();
    // Each index stands for one cell; the Rows flag widens it to the full row. An empty selection
    // simply clears the old one.
    sel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!selection.isEmpty()) {
        const QModelIndex last = model->indexForRow(rows.back());
        // NoUpdate moves only the current row, which the keyboard starts from. Any selecting flag
        // here would alter the selection just made.
        sel->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
        list->scrollTo(last);
    }
}

void CDSetWidget::selectNode(int index, const CDNode* node)
{
    CDView* tree = m_trees[size_t(index)];
    const QModelIndex idx = m_set->treeModel(index)->indexForNode(node);
    if (!idx.isValid()) {
        // A node without an index leaves the tree with neither a selected nor a current node.
        // applySelection relies on this to restore an empty selection.
        tree->selectionModel()->clear();
        return;
    }
    tree->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    tree->scrollTo(idx);
}

// ---------------------------------------------------------------- history

QString CDSetWidget::unsavedHint()
{
    return QStringLiteral("Changes not saved");
}

CDSelection CDSetWidget::selection(int index) const
{
    // The selection is kept as row IDs and a node position, not as row numbers and a pointer,
    // because restoring the content can reorder rows and replace nodes.
    CDSelection sel;
    for (int r : selectedRows(index))
        sel.rowIds.push_back(cd(index).rows[size_t(r)].id);
    sel.node = cd(index).tree.indexOf(selectedNode(index));
    return sel;
}

void CDSetWidget::applySelection(int index, const CDSelection& sel)
{
    // Runs after the content is back in place, since it looks up the IDs and the node position in
    // the CD as it is now. An ID that is no longer there is skipped.
    std::vector<int> rows;
    for (const QByteArray& id : sel.rowIds) {
        const int r = FindRowByID(cd(index).rows, id);
        if (r >= 0)
            rows.push_back(r);
    }
    // selectRows makes the last row current, so sorting puts the current row at the lower end of
    // the selection.
    std::sort(rows.begin(), rows.end());
    if (rows.empty())
        m_lists[size_t(index)]->selectionModel()->clearSelection();
    else
        selectRows(index, rows);
    // The stored number counts nodes in preorder. A negative or too large one gives null, which
    // clears the tree's selection below.
    const std::vector<CDNode*> order = cd(index).tree.preorder();
    const CDNode* node = sel.node >= 0 && size_t(sel.node) < order.size() ? order[size_t(sel.node)] : nullptr;
    if (node)
        expandTo(index, node);
    selectNode(index, node);
}

CDSnapshot CDSetWidget::snapshot(int index) const
{
    // Holds the content, the client name and the selection together. A caller takes one before
    // touching the set and hands it to recordStep afterwards.
    return {m_set->state(index), m_set->client(), selection(index)};
}

void CDSetWidget::recordStep(int index, const QString& text, CDSnapshot before)
{
    // The state after the change is taken here, so the caller must have set the new selection
    // already; otherwise redo would bring back the wrong one.
    CDSnapshot after = snapshot(index);
    // A command that changed nothing leaves no step behind. The selection is not compared, so
    // selecting alone never counts as a change.
    if (after.state == before.state && after.client == before.client)
        return;
    // The stack takes ownership of the step, and push runs its redo at once.
    m_histories[size_t(index)]->push(new CDContentStep(*this, index, text, std::move(before), std::move(after)));
}

void CDSetWidget::restoreStep(int index, const CDSnapshot& to, const CDSnapshot& from)
{
    // While the flag is up, labelEdited and capacityEdited push nothing when the restored values
    // pass through their fields. The old value is put back at the end instead of false, so nested
    // replays work.
    const bool wasReplaying = std::exchange(m_replaying, true);
    m_quietFreeSpace = true;
    m_set->restore(index, to.state, from.state);
    // The client name is shared by the CDs. It is put back only if this very step changed it, so
    // undoing an older step on one CD keeps a name typed since.
    if (to.client != from.client)
        m_set->setClient(to.client);
    m_quietFreeSpace = false;
    // Follows the content, because the IDs and node positions refer to the restored state.
    applySelection(index, to.selection);
    m_replaying = wasReplaying;
    // The fields show the current CD only. A step on another CD becomes visible there when
    // pageChanged runs.
    if (index == currentIndex()) {
        refreshFreeSpace();
        showFileName(cd(index).cdFileName);
    }
}

void CDSetWidget::restoreLabel(int index, const QByteArray& label)
{
    const bool wasReplaying = std::exchange(m_replaying, true);
    // The set's labelChanged leads through showLabel to the label field and from there to
    // labelEdited, which would push a second step if m_replaying were not set.
    m_set->setLabel(index, label);
    m_replaying = wasReplaying;
}

void CDSetWidget::restoreCapacity(int index, const qint32& capacity)
{
    const bool wasReplaying = std::exchange(m_replaying, true);
    // The change comes back through the capacity field to capacityEdited, so the flag is needed
    // here as it is for the label.
    m_set->setCapacity(index, capacity);
    m_replaying = wasReplaying;
}

void CDSetWidget::capacityEdited()
{
    const int i = currentIndex();
    // The step is built from what the set held before and holds after, not from the field's text.
    // Filling the field on a page change therefore pushes nothing: the new page's stored value is
    // written over itself.
    const qint32 before = cd(i).cdCapacity;
    m_set->setCapacity(i, m_efCapacity->Value());
    if (!m_replaying && cd(i).cdCapacity != before)
        m_histories[size_t(i)]->push(
            new CDCapacityStep(QStringLiteral("Capacity"), *this, i, before, cd(i).cdCapacity));
}

void CDSetWidget::expandTo(int index, const CDNode* node)
{
    // Ancestors from the root down, by a walk up the parents (no recursion).
    std::vector<const CDNode*> chain;
    // The chain includes the node itself, so a directory passed in is opened too, not only the
    // ones above it.
    for (const CDNode* n = node; n; n = n->parent())
        chain.push_back(n);
    CDView* tree = m_trees[size_t(index)];
    const CDTreeModel* model = m_set->treeModel(index);
    // The chain was collected upwards, so walking it backwards opens the root first and the node
    // last.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->isContainer())
            tree->expand(model->indexForNode(*it));
    }
}

void CDSetWidget::expandAll(int index)
{
    // Level by level over the containers, never by recursion over the depth.
    CDView* tree = m_trees[size_t(index)];
    const CDTreeModel* model = m_set->treeModel(index);
    for (const CDNode* n : cd(index).tree.preorder()) {
        // Containers without children are skipped, as there is nothing in them to open.
        if (n->isContainer() && !n->children().empty())
            tree->expand(model->indexForNode(n));
    }
}

// ---------------------------------------------------------------- commands

void CDSetWidget::addTitles(const std::vector<CDRow>& candidates, AddTarget targetRule)
{
    if (candidates.empty())
        return;
    // Taken before the set changes; finishAdd turns it into a step only if a title went on.
    const int i = currentIndex();
    CDSnapshot before = snapshot(i);
    m_quietFreeSpace = true;
    // A selected node counts as the place for the titles only in tree mode. In list mode the set
    // gets null, even if the hidden tree still has a selection.
    CDNode* const selected = m_set->viewMode() == ViewMode::Tree ? selectedNode(i) : nullptr;
    const AddReport report = m_set->add(i, candidates, selected, targetRule);
    m_quietFreeSpace = false;
    finishAdd(i, report, QStringLiteral("Add"), std::move(before));
    // finishAdd has just selected the last title added, and the step has recorded that. Only the
    // view goes back to the directory here.
    if (targetRule == AddTarget::Keep && selected && report.added > 0)
        selectNode(i, selected); // the directory stays the place for the next ones
    // The message boxes come after the content, the selection and the step are complete, so they
    // open over a finished state.
    showRefusals(report);
    refreshFreeSpace();
}

void CDSetWidget::finishAdd(int index, const AddReport& report, const QString& step, CDSnapshot before)
{
    if (!report.lastAddedNode)
        return; // nothing went on
    // The whole tree opens, a directory the user had closed included.
    expandAll(index);
    // The selection is set before recordStep takes its second snapshot, so redo selects the added
    // title again.
    if (m_set->viewMode() == ViewMode::List)
        selectRows(index, {FindRowByID(cd(index).rows, report.lastAddedId)});
    else
        selectNode(index, report.lastAddedNode);
    recordStep(index, step, std::move(before));
}

void CDSetWidget::showRefusals(const AddReport& report)
{
    // Each refused title gets its own beep and box, in the order the set reported them.
    for (const AddRefusal& refusal : report.refusals) {
        m_dialogs.beep();
        switch (refusal.reason) {
        case AddRefusal::Duplicate:
            m_dialogs.error(window(),
                            QLatin1Char('"') + fromAnsi(refusal.title) + QStringLiteral("\" already  exists !!!"));
            break;
        case AddRefusal::InsideSoftware:
            m_dialogs.error(window(), QStringLiteral("Cannot add software in another software !!!"));
            break;
        case AddRefusal::DirectoryInsideSoftware:
            m_dialogs.error(window(), QStringLiteral("Cannot create directory inside software !!!"));
            break;
        }
    }
}

void CDSetWidget::titlesDropped(int index, const TitleRows& payload, Qt::DropAction action)
{
    // sourceCD is an index into the set that started the drag, so it means something here only
    // when the drag key is this set's own. Titles from the catalogue have no source CD and pass
    // without that test.
    if (payload.sourceCD != kFromCatalogue &&
        (payload.sourceSet != m_set->dragKey() || !CDSet::isIndex(payload.sourceCD) || payload.sourceCD == index))
        return; // another window's CDs, or the CD's own titles: nothing
    // The add may show message boxes, which must not open inside the
    // platform's drag loop; it runs as soon as the drop has returned.
    QTimer::singleShot(0, this, [this, index, payload, move = action == Qt::MoveAction] {
        if (payload.sourceCD == kFromCatalogue)
            addTitles(payload.rows);
        else
            takeTitles(index, payload, move);
    });
}

void CDSetWidget::takeTitles(int index, const TitleRows& payload, bool move)
{
    // A node of a tree goes with what it holds; in list mode its titles are
    // what a list would have carried.
    const bool branch = m_set->viewMode() == ViewMode::Tree && !payload.branch.empty();
    CDSnapshot before = snapshot(index);
    CDNode* selected = m_set->viewMode() == ViewMode::Tree ? selectedNode(index) : nullptr;
    m_quietFreeSpace = true;
    // The report's placed flags tell which of the payload's titles went on. takeFromSource needs
    // them, so the target is always filled before the source is emptied.
    const AddReport report = branch ? m_set->addBranch(index, payload.branch, payload.rows, selected)
                                    : m_set->add(index, payload.rows, selected);
    m_quietFreeSpace = false;
    const QString step = move ? QStringLiteral("Move") : QStringLiteral("Add");
    finishAdd(index, report, step, std::move(before));
    // A move leaves one step in the target's history and another in the source's, so each CD is
    // undone on its own. A copy leaves the source as it is.
    if (move)
        takeFromSource(payload, report, branch);
    showRefusals(report);
    refreshFreeSpace();
}

void CDSetWidget::takeFromSource(const TitleRows& payload, const AddReport& report, bool branch)
{
    const int source = payload.sourceCD;
    CDSnapshot before = snapshot(source);
    m_quietFreeSpace = true;
    if (branch) {
        const std::vector<CDNode*> order = cd(source).tree.preorder();
        // branchAt is the preorder position the node had when the drag began. A position outside
        // the present tree gives null, and nothing is removed.
        CDNode* top = payload.branchAt >= 0 && size_t(payload.branchAt) < order.size() ? order[size_t(payload.branchAt)]
                                                                                       : nullptr;
        // Only the very nodes that were dragged: a tree changed since keeps all it holds.
        if (top && captureNodes(cd(source).tree, top) == payload.branch) {
            // Read before the removal, after which top may no longer exist. The parent is selected
            // only if the number of nodes removed equals the size of the branch; if refused titles
            // stayed behind, the selection stays too.
            const CDNode* parent = top->parent();
            // When the node went, its parent takes the selection, as after Remove.
            if (m_set->removeMovedBranch(source, top, report.placed) == payload.branch.size())
                selectNode(source, parent);
        }
    } else {
        // One pass over the source's rows, not one search per title moved.
        QHash<TitleId, int> rowOf;
        const std::vector<CDRow>& have = cd(source).rows;
        // Running from the last row to the first lets a lower row overwrite a higher one. If rows
        // 2 and 5 share an ID, 5 is stored first and then replaced by 2.
        for (int r = int(have.size()) - 1; r >= 0; --r)
            rowOf.insert(TitleId::read(have[size_t(r)].id), r); // the first row of an ID wins
        std::vector<int> rows;
        for (size_t k = 0; k < payload.rows.size() && k < report.placed.size(); ++k) {
            // -1 stands for a title that was refused or is no longer on the source. With titles at
            // rows 4, 7 and 1 and only the second one refused, rows becomes 4, 1.
            const int row = report.placed[k] ? rowOf.value(TitleId::read(payload.rows[k].id), -1) : -1;
            if (row >= 0)
                rows.push_back(row);
        }
        m_set->removeRows(source, rows);
        // The selected node may have gone with the removed rows. The root then takes over, so a
        // later add in tree mode still has a place.
        if (!selectedNode(source))
            selectNode(source, cd(source).tree.root());
    }
    m_quietFreeSpace = false;
    // If nothing was removed, recordStep sees equal states and the source's history stays
    // untouched. The free space is refreshed by takeTitles afterwards.
    recordStep(source, QStringLiteral("Move"), std::move(before));
}

void CDSetWidget::nodeDropped(int index, CDNode* node, CDNode* target)
{
    CDSnapshot before = snapshot(index);
    // A move the set refuses ends here, with the selection and the history unchanged.
    if (!m_set->moveNode(index, node, target))
        return;
    // Opens the way to the target and the target itself, so the node is visible in its new place
    // when it is selected.
    expandTo(index, target);
    selectNode(index, node);
    recordStep(index, QStringLiteral("Move"), std::move(before));
}

bool CDSetWidget::nodeRenamed(int index, CDNode* node, const QString& text)
{
    CDSnapshot before = snapshot(index);
    // Typed text loses control characters only; blanks and letter case stay.
    if (!m_set->renameNode(index, node, toAnsi(cleanTypedText(text))))
        return false;
    // The node stays selected wherever the re-sort put it, and its hint
    // shows the new name.
    selectNode(index, node);
    // Called directly, because the same node stays selected and the selection model may have no
    // change to report.
    showViewHint(m_trees[size_t(index)], fromAnsi(node->text));
    recordStep(index, QStringLiteral("Rename"), std::move(before));
    return true;
}

void CDSetWidget::removeSelected()
{
    const int i = currentIndex();
    CDSnapshot before = snapshot(i);
    // An early return below must lower this flag again, or the free space display would stop
    // following later changes.
    m_quietFreeSpace = true;
    if (m_set->viewMode() == ViewMode::List) {
        const std::vector<int> rows = selectedRows(i);
        if (rows.empty()) {
            m_quietFreeSpace = false;
            return;
        }
        m_set->removeRows(i, rows);
        if (!selectedNode(i))
            selectNode(i, cd(i).tree.root());
    } else {
        CDNode* node = selectedNode(i);
        // The root cannot be removed, since the tree needs it as the place of last resort for a
        // selection.
        if (!node || node == cd(i).tree.root()) {
            m_quietFreeSpace = false;
            return;
        }
        // Has to be read before removeNode, after which the node must not be used.
        const CDNode* parent = node->parent();
        m_set->removeNode(i, node);
        // The parent directory takes the selection, so the next add has a place.
        selectNode(i, parent);
    }
    m_quietFreeSpace = false;
    recordStep(i, QStringLiteral("Remove"), std::move(before));
    refreshFreeSpace();
}

void CDSetWidget::newCD()
{
    if (!m_dialogs.confirm(window(), QStringLiteral("Are you sure?")))
        return;
    const int i = currentIndex();
    CDSnapshot before = snapshot(i);
    m_quietFreeSpace = true;
    m_set->clear(i);
    m_quietFreeSpace = false;
    selectNode(i, cd(i).tree.root());
    // Recorded before setClean, which marks the stack's present position. Pushed after it, the
    // step would make the new CD count as unsaved. Undoing the step brings the old content back,
    // again marked as unsaved.
    recordStep(i, QStringLiteral("New"), std::move(before));
    // A new CD has nothing that waits for a Save.
    m_histories[size_t(i)]->setClean();
    refreshFreeSpace();
    // An empty path tells the listener that the CD has no file yet.
    showFileName(QString());
}

void CDSetWidget::setViewMode(ViewMode mode)
{
    if (mode == m_set->viewMode())
        return;
    const int i = currentIndex();
    // The current CD's selection is carried over to the other view.
    const CDNode* node = selectedNode(i);
    // Both selections are read before the mode changes, since either may be needed depending on
    // the direction of the switch.
    const std::vector<int> rows = selectedRows(i);
    m_set->setViewMode(mode);
    if (mode == ViewMode::List) {
        // Only a title has a row. A selected directory, or no node at all, therefore leaves the
        // list without a selection.
        m_lists[size_t(i)]->selectionModel()->clearSelection();
        if (node && !node->isContainer()) {
            const int row = FindRowByID(cd(i).rows, node->id());
            if (row >= 0)
                selectRows(i, {row});
        }
    } else if (!rows.empty()) {
        // The tree can select one node only, so of several selected rows the topmost decides.
        // Without selected rows the tree keeps the node it had.
        selectNode(i, cd(i).tree.FindNodeByID(cd(i).rows[size_t(rows.front())].id));
    }
}

void CDSetWidget::createDirectory()
{
    if (m_set->viewMode() != ViewMode::Tree)
        return; // the command exists only in tree mode
    const std::optional<QString> answer =
        m_dialogs.input(window(), QStringLiteral("Directory Name"), QStringLiteral("Directory Name:"), QString());
    // No answer ends the command. An empty answer goes on to the set and comes back as EmptyName.
    if (!answer)
        return;
    const int i = currentIndex();
    // Taken after the dialog has closed, so the step covers only the new directory.
    CDSnapshot before = snapshot(i);
    const DirectoryResult result = m_set->createDirectory(i, selectedNode(i), toAnsi(cleanTypedText(*answer)));
    switch (result.status) {
    case DirectoryResult::InsideTitle:
        m_dialogs.beep();
        m_dialogs.error(window(), QStringLiteral("Cannot create directory inside software !!!"));
        break;
    case DirectoryResult::Created:
        // The whole tree opens, a directory the user had closed included.
        expandAll(i);
        recordStep(i, QStringLiteral("Create Directory"), std::move(before));
        break;
    // Neither an empty nor a taken name changes the tree, and the command ends without a message
    // or a step.
    case DirectoryResult::EmptyName:
    case DirectoryResult::NameTaken:
        break;
    }
}

void CDSetWidget::renameSelected()
{
    if (m_set->viewMode() != ViewMode::Tree)
        return;
    CDView* tree = m_trees[size_t(currentIndex())];
    const QModelIndex node = tree->currentIndex();
    // The model's flags decide which nodes can be renamed. The editor's text comes back through
    // the rename handler to nodeRenamed, which makes the step.
    if (node.isValid() && (node.flags() & Qt::ItemIsEditable)) {
        tree->setFocus(Qt::OtherFocusReason);
        tree->edit(node);
    }
}

void CDSetWidget::showNextCD(int step)
{
    // In C++ the remainder of a negative number is negative, so the count is added before the
    // second remainder. With three CDs, one step back from 0 gives -1, then 2; one step on from 2
    // gives 0.
    setCurrentIndex(((currentIndex() + step) % kCDCount + kCDCount) % kCDCount);
}

void CDSetWidget::setMenuCommands(std::vector<QAction*> listCommands, std::vector<QAction*> treeCommands)
{
    // The lists hold plain pointers and do not own the actions, which must live as long as the
    // menus can be opened.
    m_listCommands = std::move(listCommands);
    m_treeCommands = std::move(treeCommands);
}

void CDSetWidget::releaseTrees()
{
    m_set->releaseTrees();
}

void CDSetWidget::columnClicked(int index, int column)
{
    if (!CDSet::isIndex(index))
        return;
    const Comparison cmp = orderForColumn(kCDOrders, column, cd(index).comparison);
    // Sorting pushes no step by itself; if it fails, the set's own text is shown to the user.
    if (const std::optional<QString> failure = m_set->sort(index, cmp))
        m_dialogs.error(window(), *failure);
}

// ---------------------------------------------------------------- save and open

SaveResult CDSetWidget::saveCD(int index, const QString& path, QDate date)
{
    const SaveResult result = m_set->save(index, path, date);
    // The history stays: a saved edit can still be taken back.
    if (result.ok())
        m_histories[size_t(index)]->setClean();
    return result;
}

void CDSetWidget::loadCD(int index, const LoadedCD& loaded, const QString& path)
{
    // Opening a file is a step like any other, so undo brings back what the CD held before.
    CDSnapshot before = snapshot(index);
    m_quietFreeSpace = true;
    m_set->load(index, loaded, path);
    m_quietFreeSpace = false;
    // The tree was made anew with its root selected, as after New.
    selectNode(index, cd(index).tree.root());
    recordStep(index, QStringLiteral("Open"), std::move(before));
    // Comes after the step is pushed, so the freshly opened content counts as saved.
    m_histories[size_t(index)]->setClean();
    if (index == currentIndex()) {
        refreshFreeSpace();
        showFileName(path);
    }
}

void CDSetWidget::restoreCD(int index, const LoadedCD& loaded, const QString& path, Comparison comparison,
                            int directoryCounter, bool unsaved)
{
    // The rows were kept in this order, so placing them by it, stably, puts
    // each where it stood.
    m_set->sort(index, comparison);
    loadCD(index, loaded, path);
    m_set->raiseDirectoryCounter(index, directoryCounter);
    QUndoStack* history = m_histories[size_t(index)];
    // Drops the Open step that loadCD has just pushed, so undo cannot go back behind the restored
    // content.
    history->clear();
    if (unsaved)
        history->resetClean();
}

void CDSetWidget::forgetFileName(int index)
{
    m_set->setFileName(index, QString());
}

void CDSetWidget::showFileName(const QString& path)
{
    emit fileNameShown(path);
}

// ---------------------------------------------------------------- fields

void CDSetWidget::pageChanged(int index)
{
    // The tab widget reports -1 when it has no page, and that must not reach the arrays.
    if (!CDSet::isIndex(index))
        return;
    // Undo and redo through the group now act on the CD being shown.
    m_history->setActiveStack(m_histories[size_t(index)]);
    // Filling the field calls labelEdited, where currentIndex() is already the new page. The text
    // equals the label stored there, so no step is pushed.
    m_efLabel->setText(m_pages->tabText(index));
    m_efCapacity->setValue(cd(index).cdCapacity);
    refreshFreeSpace();
    showFileName(cd(index).cdFileName);
}

void CDSetWidget::labelEdited(const QString& text)
{
    const int i = currentIndex();
    m_pages->setTabText(i, text);
    // Copied before the set changes; the step is pushed only if the stored label really became
    // another one, not merely because the field changed.
    const QByteArray before = cd(i).cdLabel;
    m_set->setLabel(i, toAnsi(text));
    if (!m_replaying && cd(i).cdLabel != before)
        m_histories[size_t(i)]->push(new CDLabelStep(QStringLiteral("Volume Label"), *this, i, before, cd(i).cdLabel));
}

void CDSetWidget::showLabel(int index)
{
    const QString label = fromAnsi(cd(index).cdLabel);
    // The tab bar lays itself out again on every new text, even an equal one.
    if (m_pages->tabText(index) != label)
        m_pages->setTabText(index, label);
    // While the user types, the field already holds this text. Leaving it alone keeps the cursor
    // in place.
    if (index == currentIndex() && m_efLabel->text() != label)
        m_efLabel->setText(label);
}

void CDSetWidget::refreshFreeSpace()
{
    const int i = currentIndex();
    // Widened to 64 bits before the multiplication, so a large capacity cannot overflow.
    const qint64 capacityUnits = qint64(cd(i).cdCapacity) * kUnitsPerMb;
    const SizeAmount amount = m_set->freeSpace(i);
    const std::optional<qint64> free = amount.value();
    // A free space that cannot be computed is shown as nothing rather than as
    // the stale figure of an earlier state.
    m_lblFree->setText(free ? QString::fromLatin1(decimalText(*free, m_set->decimalSeparator())) : QString());
    std::optional<qint64> used;
    // Free space is negative on an overfull CD, which makes the used space exceed the capacity:
    // 700 Mb with -20 Mb free gives 720 Mb used.
    if (free)
        used = capacityUnits - *free;
    updateCapacityBar(used, capacityUnits);
    emit freeSpaceRefreshed(i, free);
    // Shown last, when the label, the bar and the listeners already have the new state.
    if (!free)
        m_dialogs.error(window(), amount.message());
}

void CDSetWidget::updateCapacityBar(std::optional<qint64> usedUnits, qint64 capacityUnits)
{
    const char sep = m_set->decimalSeparator();
    const qint64 capacityMb = std::max<qint64>(capacityUnits / kUnitsPerMb, 0);
    // Compared in units, not in rounded megabytes, so an excess of less than one megabyte still
    // counts.
    const bool over = usedUnits && *usedUnits > std::max<qint64>(capacityUnits, 0);
    // The bar counts whole megabytes; a zero capacity still needs a range, or
    // the bar would turn into a busy indicator.
    const int maximum = int(std::clamp<qint64>(capacityMb, 1, std::numeric_limits<int>::max()));
    m_capacityBar->setRange(0, maximum);
    QString text;
    if (usedUnits) {
        // Adding half a megabyte before the division rounds to the nearest one: 699.5 Mb gives 700
        // and 699.4 Mb gives 699. A negative amount counts as 0.
        const qint64 usedMb = (std::max<qint64>(*usedUnits, 0) + kUnitsPerMb / 2) / kUnitsPerMb;
        // QProgressBar ignores a value outside its range, so an overfull CD is held at the
        // maximum. With no capacity the bar is full as soon as anything is used.
        m_capacityBar->setValue(capacityMb == 0 ? (*usedUnits > 0 ? maximum : 0)
                                                : int(std::min<qint64>(usedMb, maximum)));
        text = QStringLiteral("%1 / %2 Mb")
                   .arg(QString::fromLatin1(decimalText(*usedUnits, sep)),
                        QString::fromLatin1(wholeText(capacityUnits / kUnitsPerMb)));
        // Avoids a division by zero. The percentage is not capped like the bar: 735 of 700 Mb
        // reads 105%.
        if (capacityUnits > 0) {
            const double percent = double(*usedUnits) * 100.0 / double(capacityUnits);
            text += QStringLiteral(" (%1%)").arg(qRound64(percent));
        }
        // The colour is not the only sign.
        if (over)
            text += QStringLiteral(" over");
    } else {
        m_capacityBar->setValue(0);
    }
    // The bar replaces only %p, %v and %m in its format, so the finished text with its percent
    // sign is shown as it is.
    m_capacityBar->setFormat(text);
    m_capacityBar->setAccessibleDescription(capacityDescription(usedUnits, capacityUnits, sep));
    m_capacityBar->setProperty("overCapacity", over);
    // Starting from the saved palette removes the red as soon as the CD fits again.
    QPalette pal = m_barPalette;
    if (over) {
        pal.setColor(QPalette::Highlight, QColor(200, 30, 30));
        pal.setColor(QPalette::HighlightedText, Qt::white);
    }
    m_capacityBar->setPalette(pal);
}

// ---------------------------------------------------------------- selection

void CDSetWidget::onListSelectionChanged(int index)
{
    const std::vector<int> rows = selectedRows(index);
    // Stays empty when no row is selected. An empty ID passes the test below every time, so
    // listeners hear that the selection was cleared.
    QByteArray id;
    // With nothing selected the list keeps the hint of its last selection.
    if (!rows.empty()) {
        const CDRow& row = cd(index).rows[size_t(rows.front())];
        id = row.id;
        showViewHint(m_lists[size_t(index)], fromAnsi(row.title));
    }
    // Only the current CD's views are shown; a hidden tab never speaks to the
    // details panel, and neither does a change that leaves the same title first
    // (rows moving around a selection).
    if (id == m_shownListId[size_t(index)] && !id.isEmpty())
        return;
    // Remembered for a hidden tab too, although only the current CD emits the signal.
    m_shownListId[size_t(index)] = id;
    if (index == currentIndex())
        emit cdListSelectionChanged(id);
}

void CDSetWidget::onTreeSelectionChanged(int index)
{
    const CDNode* node = selectedNode(index);
    if (node) // with no node selected the tree keeps its hint
        showViewHint(m_trees[size_t(index)], fromAnsi(node->text));
    // The remembered pointer is only compared, never followed, because its node may have been
    // deleted since.
    if (node && node == m_shownNode[size_t(index)])
        return; // still the same node, only moved by changes around it
    // Null is stored when no node is selected, so selecting the same node again later is reported
    // as a change.
    m_shownNode[size_t(index)] = node;
    if (index == currentIndex())
        emit cdTreeSelectionChanged(node ? node->id() : QByteArray());
}

} // namespace lorvo
