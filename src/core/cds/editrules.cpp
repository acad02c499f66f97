#include "core/cds/editrules.h"

#include <QHash>

#include <algorithm>
#include <deque>
#include <utility>

namespace lorvo {

namespace {

// The first node in tree order that carries each ID: the node a row belongs to.
QHash<TitleId, const CDNode*> firstNodes(const CDTree& tree)
{
    QHash<TitleId, const CDNode*> first;
    for (const CDNode* n : tree.preorder()) {
        const TitleId id = TitleId::read(n->id());
        if (!first.contains(id))
            first.insert(id, n);
    }
    return first;
}

} // namespace

AddReport AddToCD(DesignedCD& cd, const std::vector<CDRow>& candidates, ViewMode mode, CDNode* selected, char sep,
                  AddTarget targetRule)
{
    AddReport report;
    if (candidates.empty())
        return report;
    // Every row needs its node, so a CD whose tree was never given a root gets one.
    if (!cd.tree.root())
        cd.tree.CreateRoot(cd.cdLabel);
    CDNode* target = cd.tree.contains(selected) ? selected : cd.tree.root();
    report.placed.assign(candidates.size(), false);

    for (size_t k = 0; k < candidates.size(); ++k) {
        const CDRow& candidate = candidates[k];
        // The rows added earlier in this same loop count too.
        if (IsOnCD(cd.rows, candidate.id)) {
            report.refusals.push_back({AddRefusal::Duplicate, candidate.title});
            continue;
        }
        CDNode* parent = cd.tree.root();
        if (mode == ViewMode::Tree) {
            if (!target->isContainer()) {
                report.refusals.push_back({AddRefusal::InsideSoftware, candidate.title});
                continue;
            }
            parent = target;
        }
        CDNode* node = cd.tree.addChild(parent, candidate.title, candidate.id);
        insertRow(cd, candidate, sep);
        if (mode == ViewMode::Tree && targetRule == AddTarget::FollowAdded)
            target = node; // the new node is selected before the next candidate is tried
        ++report.added;
        report.lastAddedId = candidate.id;
        report.lastAddedNode = node;
        report.placed[k] = true;
    }
    return report;
}

AddReport AddBranchToCD(DesignedCD& cd, const std::vector<CDStateNode>& branch, const std::vector<CDRow>& rows,
                        CDNode* selected, char sep)
{
    AddReport report;
    report.placed.assign(branch.size(), false);
    if (branch.empty())
        return report;
    if (!cd.tree.root())
        cd.tree.CreateRoot(cd.cdLabel);
    QHash<TitleId, const CDRow*> rowOf;
    for (const CDRow& row : rows)
        rowOf.insert(TitleId::read(row.id), &row);

    // made[k]: the node that branch[k] became here. Parents come before their
    // children, so each node finds its new parent already made (or refused).
    std::vector<CDNode*> made(branch.size(), nullptr);
    for (size_t k = 0; k < branch.size(); ++k) {
        const CDStateNode& n = branch[k];
        CDNode* parent = nullptr;
        if (k == 0)
            parent = cd.tree.contains(selected) ? selected : cd.tree.root();
        else if (n.parent >= 0 && size_t(n.parent) < k)
            parent = made[size_t(n.parent)];
        if (!parent)
            continue; // its directory stayed out
        switch (idKind(n.id)) {
        case IdKind::Directory:
            if (!parent->isContainer()) {
                report.refusals.push_back({AddRefusal::DirectoryInsideSoftware, n.text});
                continue;
            }
            if (cd.tree.NameTaken(n.text, parent))
                continue;
            made[k] = cd.tree.addChild(parent, n.text, TitleId::directory(cd.tree.nextDirectoryNumber()).text());
            break;
        case IdKind::Software:
        case IdKind::Melody: {
            const CDRow* row = rowOf.value(TitleId::read(n.id), nullptr);
            if (!row)
                continue;
            if (IsOnCD(cd.rows, row->id)) {
                report.refusals.push_back({AddRefusal::Duplicate, row->title});
                continue;
            }
            if (!parent->isContainer()) {
                report.refusals.push_back({AddRefusal::InsideSoftware, row->title});
                continue;
            }
            made[k] = cd.tree.addChild(parent, n.text, row->id);
            insertRow(cd, *row, sep);
            ++report.added;
            report.lastAddedId = row->id;
            break;
        }
        case IdKind::Root:
        case IdKind::Other:
            continue;
        }
        report.placed[k] = true;
    }
    report.lastAddedNode = made.front();
    return report;
}

size_t removeMovedBranch(DesignedCD& cd, CDNode* top, const std::vector<bool>& placed)
{
    if (!cd.tree.contains(top) || top == cd.tree.root())
        return 0;
    const std::vector<CDNode*> nodes = cd.tree.preorder(top);
    if (nodes.size() != placed.size())
        return 0;
    QHash<const CDNode*, size_t> position;
    for (size_t k = 0; k < nodes.size(); ++k)
        position.insert(nodes[k], k);
    // Children come after their parents, so going backwards each node is
    // settled before its parent: a directory goes only when all it holds goes.
    std::vector<bool> goes(placed);
    for (size_t k = nodes.size(); k-- > 1;) {
        if (!goes[k])
            goes[position.value(nodes[k]->parent())] = false;
    }
    const size_t going = size_t(std::count(goes.begin(), goes.end(), true));
    if (going == 0)
        return 0;

    // A row belongs to the first node in tree order that carries its ID (as
    // removeNode has it): the rows of the nodes that go, go with them.
    const QHash<TitleId, const CDNode*> firstNode = firstNodes(cd.tree);
    std::vector<int> gone;
    for (size_t i = 0; i < cd.rows.size(); ++i) {
        const auto at = position.constFind(firstNode.value(TitleId::read(cd.rows[i].id), nullptr));
        if (at != position.cend() && goes[*at])
            gone.push_back(int(i));
    }
    eraseRows(cd, std::move(gone));
    // Each node that goes while its parent stays takes its subtree along.
    for (size_t k = nodes.size(); k-- > 0;) {
        if (goes[k] && (k == 0 || !goes[position.value(nodes[k]->parent())]))
            cd.tree.DeleteNode(nodes[k]);
    }
    return going;
}

void removeRows(DesignedCD& cd, std::vector<int> rowIndexes)
{
    std::sort(rowIndexes.begin(), rowIndexes.end(), std::greater<int>());
    rowIndexes.erase(std::unique(rowIndexes.begin(), rowIndexes.end()), rowIndexes.end());
    std::erase_if(rowIndexes, [&cd](int i) { return i < 0 || size_t(i) >= cd.rows.size(); });
    if (rowIndexes.empty())
        return;

    // One pass over the tree instead of one search per row: for every ID, its
    // nodes in tree order. Taking the front one is what a fresh search would
    // find, since removing a title node removes nothing else.
    QHash<TitleId, std::deque<CDNode*>> nodesById;
    for (CDNode* n : cd.tree.preorder())
        nodesById[TitleId::read(n->id())].push_back(n);

    for (int index : rowIndexes) {
        auto it = nodesById.find(TitleId::read(cd.rows[size_t(index)].id));
        // Only a title node goes with its row: a row that names the root or a
        // directory (a hand-edited file) must not take other titles' nodes along.
        if (it != nodesById.end() && !it->empty() && !it->front()->isContainer()) {
            cd.tree.DeleteNode(it->front());
            it->pop_front();
        }
    }
    eraseRows(cd, std::move(rowIndexes));
}

bool removeNode(DesignedCD& cd, CDNode* node)
{
    if (!node || !cd.tree.contains(node) || node == cd.tree.root())
        return false;
    // A row belongs to the first node in tree order that carries its ID; the
    // rows whose node lies inside the removed subtree go with it.
    const QHash<TitleId, const CDNode*> firstNode = firstNodes(cd.tree);
    std::vector<int> gone;
    for (size_t i = 0; i < cd.rows.size(); ++i) {
        const CDNode* owner = firstNode.value(TitleId::read(cd.rows[i].id), nullptr);
        if (owner && owner->isInSubtreeOf(node))
            gone.push_back(int(i));
    }
    eraseRows(cd, std::move(gone));
    cd.tree.DeleteNode(node);
    return true;
}

DirectoryResult CreateDirectory(DesignedCD& cd, CDNode* selected, QByteArrayView typedName)
{
    DirectoryResult result;
    const QByteArray name = CapitalizeFirst(trimRight(typedName));
    if (name.isEmpty())
        return result;
    if (!cd.tree.root())
        cd.tree.CreateRoot(cd.cdLabel);
    CDNode* parent = cd.tree.contains(selected) ? selected : cd.tree.root();
    if (!parent->isContainer()) {
        result.status = DirectoryResult::InsideTitle;
        return result;
    }
    if (cd.tree.NameTaken(name, parent)) {
        result.status = DirectoryResult::NameTaken;
        return result;
    }
    result.node = cd.tree.addChild(parent, name, TitleId::directory(cd.tree.nextDirectoryNumber()).text());
    result.status = DirectoryResult::Created;
    return result;
}

bool isRenamable(const CDNode* node)
{
    return node && node->isContainer();
}

bool RenameDirectory(DesignedCD& cd, CDNode* node, QByteArray text)
{
    if (!cd.tree.contains(node) || node->kind() != IdKind::Directory)
        return false;
    if (cd.tree.NameTaken(text, node->parent()))
        return false;
    cd.tree.rename(node, std::move(text));
    return true;
}

} // namespace lorvo
