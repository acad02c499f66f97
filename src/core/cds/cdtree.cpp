/*
 * Builds, edits and walks a tree in which the tree owns the root and each node owns its children
 * through unique pointers, so detaching one pointer takes a whole subtree along. Edits that take a
 * node first check that it belongs to this tree, then bracket the structural change with one
 * observer call before and one after. New and moved nodes go to the end of their level; a rename
 * re-sorts the level. Walks and releases use explicit stacks instead of recursion, and names are
 * compared through a normalised key.
 */
#include "core/cds/cdtree.h"

#include "core/text/ordering.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace lorvo {

namespace {
// Raised and lowered only by TCDStructure's constructor and destructor; with copying deleted, the
// two stay in balance.
std::atomic<int> g_liveRecords{0};

// The form two names are compared in: trailing blanks and control characters
// dropped, a..z upper-cased, every other byte kept as it is.
QByteArray nameKey(QByteArrayView name)
{
    // Example: "Data2 " and "DATA2" both give "DATA2", while bytes above 127 must match exactly,
    // whatever their letter case.
    QByteArray key = trimRight(name);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return key;
}
} // namespace

TCDStructure::TCDStructure(QByteArray id) : ID(std::move(id))
{
    ++g_liveRecords;
}

TCDStructure::~TCDStructure()
{
    --g_liveRecords;
}

int TCDStructure::liveCount()
{
    return g_liveRecords.load();
}

int imageForId(QByteArrayView id)
{
    switch (idKind(id)) {
    case IdKind::Root:
        return kImageRoot;
    case IdKind::Directory:
        return kImageDirectory;
    case IdKind::Software:
        return kImageSoftware;
    case IdKind::Melody:
        return kImageMelody;
    case IdKind::Other:
        break;
    }
    return -1;
}

CDNode::CDNode(const CDTree* owner, CDNode* parent, QByteArray text, QByteArray id)
    : text(std::move(text)), m_owner(owner), m_parent(parent), m_data(std::make_unique<TCDStructure>(std::move(id)))
{
}

// A linear scan of the siblings, so calling it for each child of a wide level costs quadratic
// time.
int CDNode::row() const
{
    if (!m_parent)
        return 0;
    const auto& siblings = m_parent->m_children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this)
            return int(i);
    }
    return 0;
}

bool CDNode::isInSubtreeOf(const CDNode* ancestor) const
{
    if (!ancestor)
        return false;
    for (const CDNode* n = this; n; n = n->m_parent) {
        if (n == ancestor)
            return true;
    }
    return false;
}

bool CDTree::contains(const CDNode* node) const
{
    return node && m_root && node->m_owner == this;
}

void CDTree::CreateRoot(const QByteArray& label)
{
    if (m_root)
        return;
    if (m_observer)
        m_observer->treeAboutToBeReset();
    m_root = std::make_unique<CDNode>(this, nullptr, label, TitleId::root().text());
    if (m_observer)
        m_observer->treeReset();
}

void CDTree::ResetTree(const QByteArray& label)
{
    // One reset for the observer, not a release followed by a new root.
    rebuild([&] {
        // rebuild has set the observer aside by now, so the reset calls inside these two steps
        // reach nobody.
        ReleaseTree();
        CreateRoot(label);
    });
}

void CDTree::ReleaseTree()
{
    if (m_observer)
        m_observer->treeAboutToBeReset();
    m_dirCounter = 0;
    // Moving the pointer out leaves m_root null before the first node is freed, so root() never
    // returns a half-released tree.
    releaseSubtree(std::move(m_root));
    if (m_observer)
        m_observer->treeReset();
}

void CDTree::releaseSubtree(std::unique_ptr<CDNode> top)
{
    // Freed bottom-up through an explicit stack, so a very deep tree cannot
    // exhaust the call stack through nested destructors.
    std::vector<std::unique_ptr<CDNode>> pending;
    if (top)
        pending.push_back(std::move(top));
    // Each node hands its children to the stack before it is destroyed at the end of its pass, so
    // its destructor finds no children left to recurse into.
    while (!pending.empty()) {
        std::unique_ptr<CDNode> n = std::move(pending.back());
        pending.pop_back();
        for (auto& child : n->m_children)
            pending.push_back(std::move(child));
        n->m_children.clear();
    }
}

void CDTree::DeleteNode(CDNode* node)
{
    if (!contains(node))
        return;
    // The root has no parent list to be taken from. Unlike ReleaseTree, this path leaves the
    // directory counter as it is.
    if (node == m_root.get()) {
        if (m_observer)
            m_observer->treeAboutToBeReset();
        releaseSubtree(std::move(m_root));
        if (m_observer)
            m_observer->treeReset();
        return;
    }
    if (m_observer)
        m_observer->nodeAboutToBeRemoved(node);
    auto& siblings = node->m_parent->m_children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [node](const auto& p) { return p.get() == node; });
    // Ownership is taken before the erase, which would otherwise destroy the subtree on the spot.
    // The node thus stays alive through nodeRemoved and is freed only afterwards.
    std::unique_ptr<CDNode> taken = std::move(*it);
    siblings.erase(it);
    if (m_observer)
        m_observer->nodeRemoved();
    releaseSubtree(std::move(taken));
}

CDNode* CDTree::FindNodeByID(QByteArrayView id) const
{
    if (!m_root)
        return nullptr;
    std::vector<CDNode*> stack{m_root.get()};
    while (!stack.empty()) {
        CDNode* n = stack.back();
        stack.pop_back();
        if (sameId(n->id(), id))
            return n;
        // Pushed last to first, so the first child is popped next: for children A and B, A's whole
        // subtree is searched before B.
        for (auto it = n->m_children.rbegin(); it != n->m_children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

bool CDTree::NameTaken(QByteArrayView name, const CDNode* parent) const
{
    if (!parent)
        return false;
    const QByteArray key = nameKey(name);
    return std::any_of(parent->m_children.begin(), parent->m_children.end(),
                       [&key](const auto& child) { return nameKey(child->text) == key; });
}

// Neither sorts the level nor checks NameTaken; both are left to the caller. The returned pointer
// stays valid when the child list grows, because the list holds pointers to separately allocated
// nodes.
CDNode* CDTree::addChild(CDNode* parent, QByteArray text, QByteArray id)
{
    if (!contains(parent))
        return nullptr;
    if (m_observer)
        m_observer->nodeAboutToBeAdded(parent, int(parent->m_children.size()));
    parent->m_children.push_back(std::make_unique<CDNode>(this, parent, std::move(text), std::move(id)));
    if (m_observer)
        m_observer->nodeAdded();
    return parent->m_children.back().get();
}

void CDTree::rename(CDNode* node, QByteArray text)
{
    if (!contains(node))
        return;
    // The text changes before the sort, which compares the new name. The observer therefore hears
    // of the text while the node is still at its old row, and of the new order after that.
    node->text = std::move(text);
    if (m_observer)
        m_observer->nodeTextChanged(node);
    if (!node->m_parent)
        return; // the root is alone on its level
    if (m_observer)
        m_observer->childrenAboutToBeReordered(node->m_parent);
    auto& siblings = node->m_parent->m_children;
    std::stable_sort(siblings.begin(), siblings.end(),
                     [](const auto& a, const auto& b) { return collateTitles(a->text, b->text) < 0; });
    if (m_observer)
        m_observer->childrenReordered(node->m_parent);
}

void CDTree::move(CDNode* node, CDNode* newParent)
{
    if (!contains(node) || !contains(newParent) || node == m_root.get())
        return;
    // Hanging a node under itself or a descendant would form a cycle cut off from the root. The
    // test also covers newParent being node itself.
    if (newParent->isInSubtreeOf(node))
        return;
    // The row is counted while node is still in its old place. Within one parent of three
    // children, 3 is announced although node ends at index 2.
    if (m_observer)
        m_observer->nodeAboutToBeMoved(node, newParent, int(newParent->m_children.size()));
    auto& from = node->m_parent->m_children;
    auto it = std::find_if(from.begin(), from.end(), [node](const auto& p) { return p.get() == node; });
    // Must be moved out before the erase, or the node would be destroyed. Both lists may be the
    // same one; the erase is finished before the append, so that works too.
    std::unique_ptr<CDNode> taken = std::move(*it);
    from.erase(it);
    taken->m_parent = newParent;
    newParent->m_children.push_back(std::move(taken));
    if (m_observer)
        m_observer->nodeMoved();
}

bool CDTree::acceptsMove(const CDNode* node, const CDNode* target) const
{
    if (!contains(node) || !contains(target) || node == m_root.get())
        return false;
    // A drop on the present parent would only send the node to the end of its own level.
    if (target == node->m_parent)
        return false;
    if (target == m_root.get())
        return true;
    return target->kind() == IdKind::Directory && !NameTaken(node->text, target);
}

std::vector<CDNode*> CDTree::preorder() const
{
    return preorder(m_root.get());
}

std::vector<CDNode*> CDTree::preorder(const CDNode* top) const
{
    std::vector<CDNode*> out;
    if (!contains(top))
        return out;
    // The tree owns its nodes; a node it was handed back as const is still its own to give out.
    std::vector<CDNode*> stack{const_cast<CDNode*>(top)};
    while (!stack.empty()) {
        CDNode* n = stack.back();
        stack.pop_back();
        out.push_back(n);
        for (auto it = n->m_children.rbegin(); it != n->m_children.rend(); ++it)
            stack.push_back(it->get());
    }
    return out;
}

// Lists the whole tree on every call and compares pointers only, so a node of another tree gives
// -1.
int CDTree::indexOf(const CDNode* node) const
{
    if (!node)
        return -1;
    const std::vector<CDNode*> order = preorder();
    auto it = std::find(order.begin(), order.end(), node);
    return it == order.end() ? -1 : int(it - order.begin());
}

QByteArray CapitalizeFirst(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    if (!out.isEmpty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = char(out[0] - 'a' + 'A');
    return out;
}

QByteArray trimRight(QByteArrayView text)
{
    qsizetype n = text.size();
    // Without the cast, a signed char would make bytes from 128 up negative: 0xE9 would read as
    // -23 and be trimmed as if it were a blank.
    while (n > 0 && static_cast<unsigned char>(text.at(n - 1)) <= 32)
        --n;
    return text.first(n).toByteArray();
}

} // namespace lorvo
