/*
 * Keeps three designed CDs, each observed by its own list model and tree model, and applies
 * changes to them through the core's free functions. A typical change passes edit(index) to such a
 * function, the observing models follow the rows and nodes as they change, and a signal then tells
 * the widgets about what the models do not show. The label, capacity, file name, client and view
 * mode setters compare first and stay silent when nothing differs. An index goes straight into the
 * arrays, so callers must pass 0 to 2, which isIndex tests.
 */
#include "models/cdset.h"

#include "core/text/numbers.h"
#include "models/cdmodels.h"

#include <QRandomGenerator>
#include <algorithm>

namespace lorvo {

// Setting the lowest bit keeps the key from ever being 0, the value that the models take to mean
// no set.
CDSet::CDSet(char decimalSeparator, qint32 defaultCapacity, QObject* parent)
    : QObject(parent), m_sep(decimalSeparator), m_dragKey(QRandomGenerator::global()->generate64() | 1)
{
    for (int i = 0; i < kCDCount; ++i) {
        auto cd = std::make_unique<DesignedCD>();
        cd->cdCapacity = defaultCapacity;
        cd->cdLabel = defaultLabel(i);
        // The root is created before the models exist, so they start on a finished tree and need
        // no insert notification.
        cd->tree.CreateRoot(cd->cdLabel);
        m_listModels[size_t(i)] = std::make_unique<CDListModel>(*cd, m_dragKey, i);
        m_treeModels[size_t(i)] = std::make_unique<CDTreeModel>(*cd, m_dragKey, i);
        // The models hold references to the DesignedCD itself. Moving the unique_ptr leaves that
        // object where it is, so the references stay good.
        m_cds[size_t(i)] = std::move(cd);
    }
}

CDSet::~CDSet()
{
    // The trees release their nodes before the program ends; the models stop
    // observing first.
    for (int i = 0; i < kCDCount; ++i) {
        m_listModels[size_t(i)].reset();
        m_treeModels[size_t(i)].reset();
        m_cds[size_t(i)]->tree.ReleaseTree();
    }
}

QByteArray CDSet::defaultLabel(int index)
{
    return "Untitled" + QByteArray::number(index + 1);
}

void CDSet::setClient(const QByteArray& client)
{
    if (client == m_client)
        return;
    m_client = client;
    emit clientChanged();
}

void CDSet::setViewMode(ViewMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit viewModeChanged(mode);
}

// The capacity is widened to qint64 before the multiplication, so the product cannot overflow 32
// bits.
SizeAmount CDSet::freeSpace(int index) const
{
    const DesignedCD& c = cd(index);
    return FreeSpace(c.rows, qint64(c.cdCapacity) * kUnitsPerMb, m_sep);
}

AddReport CDSet::add(int index, const std::vector<CDRow>& candidates, CDNode* selected, AddTarget targetRule)
{
    // The view mode in force goes in with the candidates, while addBranch passes none.
    AddReport report = AddToCD(edit(index), candidates, m_mode, selected, m_sep, targetRule);
    if (report.added > 0)
        emit contentChanged(index);
    return report;
}

AddReport CDSet::addBranch(int index, const std::vector<CDStateNode>& branch, const std::vector<CDRow>& rows,
                           CDNode* selected)
{
    AddReport report = AddBranchToCD(edit(index), branch, rows, selected, m_sep);
    if (report.added > 0)
        emit contentChanged(index);
    return report;
}

// Returns the number of nodes taken away, which can differ from the number of title rows. The
// signal therefore depends on the row count before and after, not on the result.
size_t CDSet::removeMovedBranch(int index, CDNode* top, const std::vector<bool>& placed)
{
    const size_t before = cd(index).rows.size();
    const size_t removed = lorvo::removeMovedBranch(edit(index), top, placed);
    if (cd(index).rows.size() != before)
        emit contentChanged(index);
    return removed;
}

void CDSet::removeRows(int index, const std::vector<int>& rows)
{
    const size_t before = cd(index).rows.size();
    // The lorvo:: prefix is required: inside the class the plain name would find this member
    // instead of the free function.
    lorvo::removeRows(edit(index), rows);
    if (cd(index).rows.size() != before)
        emit contentChanged(index);
}

bool CDSet::removeNode(int index, CDNode* node)
{
    if (!lorvo::removeNode(edit(index), node))
        return false;
    emit contentChanged(index);
    return true;
}

void CDSet::clear(int index)
{
    clearCD(edit(index), defaultLabel(index));
    emit contentChanged(index);
    emit labelChanged(index);
    emit fileNameChanged(index);
}

// The label and the root's text are compared separately. If the label is already "A" but the root
// reads "B", the root is still renamed and labelChanged is still emitted.
void CDSet::setLabel(int index, const QByteArray& label)
{
    DesignedCD& c = edit(index);
    const bool rootDiffers = c.tree.root() && c.tree.root()->text != label;
    if (label == c.cdLabel && !rootDiffers)
        return;
    c.cdLabel = label;
    if (rootDiffers)
        c.tree.rename(c.tree.root(), label);
    emit labelChanged(index);
}

void CDSet::setCapacity(int index, qint32 capacity)
{
    if (cd(index).cdCapacity == capacity)
        return;
    edit(index).cdCapacity = capacity;
    emit capacityChanged(index);
}

void CDSet::setFileName(int index, const QString& path)
{
    if (cd(index).cdFileName == path)
        return;
    edit(index).cdFileName = path;
    emit fileNameChanged(index);
}

// The counter only goes up: with 5 in force, a call with 3 leaves 5 and a call with 8 sets 8.
void CDSet::raiseDirectoryCounter(int index, int counter)
{
    CDTree& tree = edit(index).tree;
    tree.setDirectoryCounter(std::max(tree.directoryCounter(), counter));
}

std::optional<QString> CDSet::sort(int index, Comparison cmp)
{
    return sortRows(edit(index), cmp, m_sep);
}

DirectoryResult CDSet::createDirectory(int index, CDNode* selected, QByteArrayView typedName)
{
    return CreateDirectory(edit(index), selected, typedName);
}

// Only the tree is handed the move, not the CD's rows, so no contentChanged follows.
bool CDSet::moveNode(int index, CDNode* node, CDNode* target)
{
    CDTree& tree = edit(index).tree;
    if (!tree.acceptsMove(node, target))
        return false;
    tree.move(node, target); // nothing moves onto a node inside its own subtree
    return true;
}

// The conditions compare the two states with each other, not with the CD. If both hold capacity
// 650 and the CD now has 700, the 700 stays.
void CDSet::restore(int index, const CDState& to, const CDState& from)
{
    restoreContent(edit(index), to, m_sep);
    emit contentChanged(index);
    if (to.label != from.label) {
        // The tree came back with its root's text; the label follows it.
        edit(index).cdLabel = to.label;
        emit labelChanged(index);
    }
    if (to.capacity != from.capacity)
        setCapacity(index, to.capacity);
    if (to.fileName != from.fileName)
        setFileName(index, to.fileName);
}

bool CDSet::renameNode(int index, CDNode* node, const QByteArray& text)
{
    DesignedCD& c = edit(index);
    // The contains test comes first, so isRenamable is asked only about a node that belongs to
    // this tree.
    if (!c.tree.contains(node) || !isRenamable(node))
        return false;
    if (node == c.tree.root()) {
        // The root goes through setLabel so that its text and the CD's label change together; the
        // result is true even when the text was already the same.
        setLabel(index, text);
        return true;
    }
    return RenameDirectory(c, node, text);
}

void CDSet::releaseTrees()
{
    for (auto& c : m_cds)
        c->tree.ReleaseTree();
}

SaveResult CDSet::save(int index, const QString& path, QDate date)
{
    const SaveResult result = saveCD(edit(index), m_client, path, date, m_sep);
    // After a failed save the CD keeps its earlier file name and no signal is sent.
    if (result.ok())
        setFileName(index, path);
    return result;
}

void CDSet::load(int index, const LoadedCD& loaded, const QString& path)
{
    applyLoadedCD(edit(index), loaded, m_sep);
    setClient(loaded.client);
    emit contentChanged(index);
    emit labelChanged(index);
    emit capacityChanged(index);
    edit(index).cdFileName = path;
    emit fileNameChanged(index);
}

} // namespace lorvo
