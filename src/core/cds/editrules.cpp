#include "core/cds/editrules.h"

#include <QHash>

#include <algorithm>
#include <deque>
#include <utility>

namespace lorvo {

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

    for (const CDRow& candidate : candidates) {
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
    }
    return report;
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
    QHash<TitleId, const CDNode*> firstNode;
    for (const CDNode* n : cd.tree.preorder()) {
        const TitleId id = TitleId::read(n->id());
        if (!firstNode.contains(id))
            firstNode.insert(id, n);
    }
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
