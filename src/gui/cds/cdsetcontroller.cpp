// The per-CD state and the fields that show it: label, capacity, free space,
// the capacity bar, the tab switch, New, and the set-up of the views.
#include "gui/cds/cdsetcontroller.h"

#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "gui/cds/capacitydescription.h"
#include "gui/cds/cdmodels.h"
#include "gui/cds/integeredit.h"
#include "gui/common/dialogs.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>

namespace lorvo {

namespace {

// The index is zero-based and the shown number starts at one, so index 0 gives "Untitled1" and
// index 2 gives "Untitled3". The constructor and newCD both take the start label from here.
QByteArray defaultLabel(int index)
{
    return "Untitled" + QByteArray::number(index + 1);
}

// The error text for a free space that cannot be computed: the first size
// text that is not a number, as a sort by size would report it.
QString freeSpaceError(const std::vector<CDRow>& rows, char sep)
{
    // The first text that does not parse decides the message: for size texts "12", "abc", "x" it
    // names 'abc'. When each one parses, the loop falls through and the failure is put down to the
    // range of the sum.
    for (const CDRow& row : rows) {
        if (!parseDecimal(row.sizeText, sep))
            return QStringLiteral("'%1' is not a valid number").arg(fromAnsi(row.sizeText));
    }
    return QStringLiteral("The total size of the CD is out of range");
}

} // namespace

// Each CD is filled before its models and views are attached, because selectNode at the end of the
// loop needs the root, the tree model and the view's selection model. The fields get their start
// values before their signals are connected further down, so none of the change slots runs during
// construction.
CDSetController::CDSetController(const CDSetWidgets& widgets, Dialogs& dialogs, char decimalSeparator,
                                 qint32 defaultCapacity, QObject* parent)
    : QObject(parent), m_w(widgets), m_dialogs(dialogs), m_sep(decimalSeparator)
{
    for (int i = 0; i < kCDCount; ++i) {
        auto cd = std::make_unique<DesignedCD>();
        cd->cdCapacity = defaultCapacity;
        cd->cdLabel = defaultLabel(i);
        cd->tree.CreateRoot(cd->cdLabel);
        m_cds[size_t(i)] = std::move(cd);
        m_listModels[size_t(i)] = new CDListModel(m_cds[size_t(i)].get(), this);
        m_treeModels[size_t(i)] = new CDTreeModel(&m_cds[size_t(i)]->tree, this);
        m_w.pageControl->setTabText(i, fromAnsi(m_cds[size_t(i)]->cdLabel));
        setUpList(i);
        setUpTree(i);
        m_w.stacks[size_t(i)]->setCurrentIndex(0); // list mode at start
        selectNode(i, m_cds[size_t(i)]->tree.root());
    }

    m_w.pageControl->setCurrentIndex(0);
    m_w.efLabel->setText(fromAnsi(cd(0).cdLabel));
    m_w.efCapacity->setValue(defaultCapacity);
    if (m_w.statusFilePanel)
        m_w.statusFilePanel->clear();
    if (m_w.capacityBar) {
        m_w.capacityBar->setTextVisible(true);
        m_w.capacityBar->setMinimum(0);
        m_barPalette = m_w.capacityBar->palette();
    }
    refreshFreeSpace();

    connect(m_w.efLabel, &QLineEdit::textChanged, this, &CDSetController::efLabelChange);
    connect(m_w.efCapacity, &QLineEdit::textChanged, this, &CDSetController::efCapacityChange);
    connect(m_w.efCapacity, &TIntegerEdit::inputError, this, &CDSetController::efCapacityInputError);
    connect(m_w.pageControl, &QTabWidget::currentChanged, this, &CDSetController::PageControlChange);
}

CDSetController::~CDSetController()
{
    // The views may outlive this object when the window owns them; they must
    // not keep models over CDs that are going away.
    for (const QPointer<QAbstractItemView>& view : m_views) {
        // A QPointer turns null when its view is destroyed, so views that went first are skipped.
        if (!view)
            continue;
        view->removeEventFilter(this);
        view->viewport()->removeEventFilter(this);
        view->setModel(nullptr);
    }
    // The models are children of this object, but QObject deletes its children only after the
    // members, m_cds among them, are gone. Deleting them here ends them while the CDs they point
    // to still exist.
    for (int i = 0; i < kCDCount; ++i) {
        delete m_listModels[size_t(i)];
        delete m_treeModels[size_t(i)];
    }
}

// QTabWidget reports -1 when it has no current tab. That case, and a tab beyond the three CDs,
// falls back to 0, so callers can use the result as an array index unchecked.
int CDSetController::currentIndex() const
{
    const int i = m_w.pageControl->currentIndex();
    return (i >= 0 && i < kCDCount) ? i : 0;
}

void CDSetController::setUpList(int index)
{
    // setModel comes before the header and selection calls: the header has no sections without a
    // model, and setModel gives the view a new selection model, so a connection made earlier would
    // stay on the old one.
    QTreeView* list = m_w.lists[size_t(index)];
    m_views.emplace_back(list);
    list->setModel(m_listModels[size_t(index)]);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false); // the CD keeps its own order
    list->setDragEnabled(false);
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);

    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSectionResizeMode(CDListModel::Title, QHeaderView::Stretch);
    header->setSectionResizeMode(CDListModel::Size, QHeaderView::Interactive);
    header->setSectionResizeMode(CDListModel::CDName, QHeaderView::Interactive);
    header->resizeSection(CDListModel::Size, 58);
    header->resizeSection(CDListModel::CDName, 80);
    header->setSectionHidden(CDListModel::Code, true);
    connect(header, &QHeaderView::sectionClicked, this, [this, index](int column) { columnClicked(index, column); });

    connect(list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { removeSelected(); });
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, index] { onListSelectionChanged(index); });
    // Both objects are watched because Qt delivers key presses to the view itself but drag events
    // to its viewport; eventFilter tells the two apart.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
}

void CDSetController::setUpTree(int index)
{
    QTreeView* tree = m_w.trees[size_t(index)];
    m_views.emplace_back(tree);
    tree->setModel(m_treeModels[size_t(index)]);
    tree->setHeaderHidden(true);
    tree->setIndentation(19);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette pal = tree->palette();
    pal.setColor(QPalette::Base, QColor(240, 250, 255));
    tree->setPalette(pal);
    // A node drags itself (the root is not drag-enabled); the drop is handled
    // by the event filter below, never by the view's own model-based drop.
    tree->setDragEnabled(true);
    tree->setAcceptDrops(true);
    tree->viewport()->setAcceptDrops(true);
    tree->expandAll();
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, index] { onTreeSelectionChanged(index); });
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
}

// Runs for typing and also when code sets the field. The change goes to the CD, the tab caption
// and the tree's root together. The root is announced through nodeChanged instead of a model
// reset, which would lose the tree's expansion and selection.
void CDSetController::efLabelChange(const QString& text)
{
    const int i = currentIndex();
    DesignedCD& c = cd(i);
    c.cdLabel = toAnsi(text);
    m_w.pageControl->setTabText(i, text);
    if (CDNode* root = c.tree.root()) {
        c.tree.rename(root, c.cdLabel);
        m_treeModels[size_t(i)]->nodeChanged(root);
    }
}

void CDSetController::efCapacityChange()
{
    // The capacity is stored first because refreshFreeSpace reads it from the CD, not from the
    // field.
    currentCD().cdCapacity = m_w.efCapacity->Value();
    refreshFreeSpace();
}

void CDSetController::efCapacityInputError()
{
    m_dialogs.beep();
}

void CDSetController::PageControlChange(int index)
{
    // QTabWidget sends -1 when no tab is left.
    if (index < 0 || index >= kCDCount)
        return;
    // Setting the field can fire efLabelChange, which writes to the CD of currentIndex(). The tab
    // widget has already switched by now, so the text goes back to the CD it came from. The
    // capacity field works the same way through efCapacityChange.
    m_w.efLabel->setText(m_w.pageControl->tabText(index));
    m_w.efCapacity->setValue(cd(index).cdCapacity);
    refreshFreeSpace();
    if (m_w.statusFilePanel)
        m_w.statusFilePanel->setText(cd(index).cdFileName);
}

void CDSetController::newCD()
{
    if (!m_dialogs.confirm(m_w.window, QStringLiteral("Are you sure?")))
        return;
    const int i = currentIndex();
    DesignedCD& c = cd(i);
    clearCD(c, defaultLabel(i));
    reloadList(i, {});
    // An empty state holds neither an expanded nor a selected node, so the reload reports an empty
    // tree selection; selectNode then picks the root.
    reloadTree(i, {});
    selectNode(i, c.tree.root());
    m_w.efLabel->setText(fromAnsi(c.cdLabel));
    efLabelChange(fromAnsi(c.cdLabel)); // also when the field already showed the default name
    refreshFreeSpace();
    if (m_w.statusFilePanel)
        m_w.statusFilePanel->clear();
}

void CDSetController::refreshCD(int index)
{
    if (index < 0 || index >= kCDCount)
        return;
    DesignedCD& c = cd(index);
    // The root is the fallback selection below, so one is made if the CD came without it.
    if (!c.tree.root())
        c.tree.CreateRoot(c.cdLabel);
    // The old nodes may be gone: the selection is found again by the ID kept
    // from the last selection change, never through the view.
    const QByteArray selectedId = m_treeSelectedId[size_t(index)];
    reloadList(index, {});
    m_treeModels[size_t(index)]->refresh();
    m_w.trees[size_t(index)]->expandAll();
    const CDNode* again = selectedId.isEmpty() ? nullptr : c.tree.FindNodeByID(selectedId);
    selectNode(index, again ? again : c.tree.root());

    m_w.pageControl->setTabText(index, fromAnsi(c.cdLabel));
    // The fields belong to the active tab. Filling them for another CD would fire efLabelChange
    // and efCapacityChange, which would write that CD's values into the current one.
    if (index == currentIndex()) {
        m_w.efLabel->setText(fromAnsi(c.cdLabel));
        m_w.efCapacity->setValue(c.cdCapacity);
        refreshFreeSpace();
        if (m_w.statusFilePanel)
            m_w.statusFilePanel->setText(c.cdFileName);
    }
}

void CDSetController::modifyCD(int index, const std::function<void(DesignedCD&)>& change)
{
    if (index < 0 || index >= kCDCount)
        return;
    // The selection is kept as IDs, since the change may reorder the rows. refreshCD leaves the
    // list unselected, so a second reload puts the selection back; listeners may therefore see an
    // empty ID first.
    const QSet<QByteArray> listSelection = selectedIds(index);
    change(cd(index));
    refreshCD(index);
    reloadList(index, listSelection);
}

void CDSetController::refreshFreeSpace()
{
    // The capacity is widened to 64 bits before it is multiplied, so the product is not formed in
    // 32 bits. The display and the signal come before the error box, so the fields are already up
    // to date while the box is open.
    const DesignedCD& c = currentCD();
    const qint64 capacityUnits = qint64(c.cdCapacity) * kUnitsPerMb;
    const std::optional<qint64> free = FreeSpace(c.rows, capacityUnits, m_sep);
    showFreeSpace(free, capacityUnits);
    emit freeSpaceRefreshed();
    if (!free)
        m_dialogs.error(m_w.window, freeSpaceError(c.rows, m_sep));
}

void CDSetController::showFreeSpace(std::optional<qint64> free, qint64 capacityUnits)
{
    // A free space that cannot be computed is shown as nothing rather than as
    // the stale figure of an earlier state.
    m_w.lblFree->setText(free ? QString::fromLatin1(decimalText(*free, m_sep)) : QString());
    std::optional<qint64> used;
    // The free space may be negative: a capacity of 1000 units with -50 free gives 1050 used,
    // which the bar then shows as over.
    if (free)
        used = capacityUnits - *free;
    updateCapacityBar(used, capacityUnits);
}

void CDSetController::updateCapacityBar(std::optional<qint64> usedUnits, qint64 capacityUnits)
{
    QProgressBar* bar = m_w.capacityBar;
    if (!bar)
        return;
    // The division drops a partial megabyte, and a negative capacity counts as zero. The over test
    // compares units instead of rounded megabytes, so a CD filled exactly to its capacity is not
    // over, while one unit more is.
    const qint64 capacityMb = std::max<qint64>(capacityUnits / kUnitsPerMb, 0);
    const bool over = usedUnits && *usedUnits > std::max<qint64>(capacityUnits, 0);
    // The bar counts whole megabytes; a zero capacity still needs a range, or
    // the bar would turn into a busy indicator.
    const int maximum = int(std::clamp<qint64>(capacityMb, 1, std::numeric_limits<int>::max()));
    bar->setRange(0, maximum);
    QString text;
    if (usedUnits) {
        // Adding half a megabyte before dividing rounds to the nearest one: 2.6 Mb counts as 3,
        // 2.4 Mb as 2.
        const qint64 usedMb = (std::max<qint64>(*usedUnits, 0) + kUnitsPerMb / 2) / kUnitsPerMb;
        // QProgressBar ignores a value outside its range and would keep the old one, so an
        // overfull CD is cut to the maximum: 735 Mb on a 700 Mb CD sets 700. With zero capacity
        // the range is 0 to 1, and anything used fills it.
        bar->setValue(capacityMb == 0 ? (*usedUnits > 0 ? maximum : 0) : int(std::min<qint64>(usedMb, maximum)));
        text = QStringLiteral("%1 / %2 Mb")
                   .arg(QString::fromLatin1(decimalText(*usedUnits, m_sep)),
                        QString::fromLatin1(wholeText(capacityUnits / kUnitsPerMb)));
        // The test keeps a zero capacity out of the division. The percentage is not capped: 735 of
        // 700 gives " (105%)", followed by " over".
        if (capacityUnits > 0) {
            const double percent = double(*usedUnits) * 100.0 / double(capacityUnits);
            text += QStringLiteral(" (%1%)").arg(qRound64(percent));
        }
        // The colour is not the only sign.
        if (over)
            text += QStringLiteral(" over");
    } else {
        bar->setValue(0);
    }
    // The text doubles as a format string, in which QProgressBar replaces %p, %v and %m; the
    // percent sign before the bracket stays as it is. An unknown usage sets an empty text, which
    // also removes the default percentage.
    bar->setFormat(text);
    bar->setAccessibleDescription(capacityDescription(usedUnits, capacityUnits, m_sep));
    bar->setProperty("overCapacity", over);
    // Starting from the saved palette instead of the bar's present one is what takes the red away
    // once the CD fits again.
    QPalette pal = m_barPalette;
    if (over) {
        pal.setColor(QPalette::Highlight, QColor(200, 30, 30));
        pal.setColor(QPalette::HighlightedText, Qt::white);
    }
    bar->setPalette(pal);
}

void CDSetController::onListSelectionChanged(int index)
{
    // selectedRows is ascending, so the reported ID is that of the topmost selected row, not of
    // the one clicked first. The row numbers index cd(index).rows directly, which requires the
    // list model and the rows to be in step; reloadList refreshes the model before it calls this.
    const std::vector<int> rows = selectedRows(index);
    QByteArray id;
    // With nothing selected the list keeps the hint of its last selection.
    if (!rows.empty()) {
        const CDRow& row = cd(index).rows[size_t(rows.front())];
        id = row.id;
        const QString hint = fromAnsi(row.title);
        QTreeView* list = m_w.lists[size_t(index)];
        list->setToolTip(hint);
        list->setStatusTip(hint);
    }
    emit cdListSelectionChanged(id);
}

void CDSetController::onTreeSelectionChanged(int index)
{
    const CDNode* node = selectedNode(index);
    if (node) { // with no node selected the tree keeps its hint
        const QString hint = fromAnsi(node->text);
        QTreeView* tree = m_w.trees[size_t(index)];
        tree->setToolTip(hint);
        tree->setStatusTip(hint);
    }
    // The ID is stored as a value because refreshCD needs it after the nodes themselves may have
    // been replaced.
    m_treeSelectedId[size_t(index)] = node ? node->id() : QByteArray();
    emit cdTreeSelectionChanged(m_treeSelectedId[size_t(index)]);
}

} // namespace lorvo
