#pragma once
// The directory tree of a designed CD. Node kinds are told by their ID
// (titleid.h): "R" root, "D<n>" directory, "S<code>" software title,
// "M<code>" melody. Every node owns its TCDStructure.
#include "core/cds/cdobserver.h"
#include "core/cds/titleid.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <utility>
#include <vector>

namespace lorvo {

class CDTree;

struct TCDStructure {
    explicit TCDStructure(QByteArray id);
    ~TCDStructure();
    TCDStructure(const TCDStructure&) = delete;
    TCDStructure& operator=(const TCDStructure&) = delete;
    QByteArray ID;
    static int liveCount(); // records alive now, so tests can see every one released
};

// Image indexes of the shared image list.
inline constexpr int kImageRoot = 7, kImageDirectory = 13, kImageSoftware = 14, kImageMelody = 15;
int imageForId(QByteArrayView id); // 7, 13, 14, 15, or -1 for any other first letter

class CDNode {
public:
    CDNode(const CDTree* owner, CDNode* parent, QByteArray text, QByteArray id);
    QByteArray text;
    const TCDStructure& data() const { return *m_data; }
    const QByteArray& id() const { return m_data->ID; }
    IdKind kind() const { return idKind(m_data->ID); }
    bool isContainer() const { return kind() == IdKind::Root || kind() == IdKind::Directory; }
    int image() const { return imageForId(m_data->ID); }
    CDNode* parent() const { return m_parent; }
    const std::vector<std::unique_ptr<CDNode>>& children() const { return m_children; }
    int row() const;                                  // index among the parent's children, 0 for the root
    bool isInSubtreeOf(const CDNode* ancestor) const; // true also for ancestor itself

private:
    friend class CDTree;
    const CDTree* m_owner; // the tree the node belongs to, for a check in constant time
    CDNode* m_parent;
    std::unique_ptr<TCDStructure> m_data;
    std::vector<std::unique_ptr<CDNode>> m_children;
};

class CDTree {
public:
    CDTree() = default;
    CDTree(const CDTree&) = delete;
    CDTree& operator=(const CDTree&) = delete;
    ~CDTree() { ReleaseTree(); }

    // Told of every change made through the operations below; null for none.
    void setObserver(CDTreeObserver* observer) { m_observer = observer; }
    CDTreeObserver* observer() const { return m_observer; }

    CDNode* root() const { return m_root.get(); }
    int directoryCounter() const { return m_dirCounter; }
    int nextDirectoryNumber() { return ++m_dirCounter; }
    // Puts back a counter taken earlier, so a restored tree numbers its next
    // directory as it would have.
    void setDirectoryCounter(int counter) { m_dirCounter = counter; }

    // Runs build, which may release, create and add nodes, as one change: the
    // observer hears a single reset around it instead of every step.
    template <typename F> void rebuild(F&& build)
    {
        struct Quiet {
            CDTree& tree;
            CDTreeObserver* observer;
            ~Quiet()
            {
                tree.m_observer = observer;
                if (observer)
                    observer->treeReset();
            }
        } quiet{*this, std::exchange(m_observer, nullptr)};
        if (quiet.observer)
            quiet.observer->treeAboutToBeReset();
        build();
    }

    void CreateRoot(const QByteArray& label);      // only on an empty tree
    void ResetTree(const QByteArray& label);       // counter 0, release all, new root
    void ReleaseTree();                            // counter 0, release all, no root
    void DeleteNode(CDNode* node);                 // node and its subtree; the root empties the tree
    CDNode* FindNodeByID(QByteArrayView id) const; // first in tree order of the same ID (sameId)
    bool NameTaken(QByteArrayView name, const CDNode* parent) const;

    CDNode* addChild(CDNode* parent, QByteArray text, QByteArray id); // appended as last child
    // New text; the node's level is then re-sorted by locale collation.
    void rename(CDNode* node, QByteArray text);
    // node becomes newParent's last child with its subtree; nothing happens
    // when newParent lies inside node's own subtree.
    void move(CDNode* node, CDNode* newParent);

    std::vector<CDNode*> preorder() const; // tree order, root first (index 0)
    // The node and everything under it in tree order, the node first; nothing
    // for a node of another tree.
    std::vector<CDNode*> preorder(const CDNode* top) const;
    int indexOf(const CDNode* node) const; // position in preorder, -1 if absent

    // True when node is one of this tree's nodes (constant time; the pointer
    // must be alive). Every operation above that takes a node does nothing (or
    // returns nothing) for a node of another tree.
    bool contains(const CDNode* node) const;
    // Whether a dragged node may be dropped on target: target is the root, or a
    // directory holding no node of the same name (NameTaken); node is not the
    // root; target is not node's parent. A target inside node's own subtree is
    // accepted, and move() then does nothing.
    bool acceptsMove(const CDNode* node, const CDNode* target) const;

private:
    static void releaseSubtree(std::unique_ptr<CDNode> top);
    std::unique_ptr<CDNode> m_root;
    CDTreeObserver* m_observer = nullptr;
    int m_dirCounter = 0;
};

// First character upper-cased when it is an ASCII letter a..z.
QByteArray CapitalizeFirst(QByteArrayView text);
// Removes trailing blanks and control characters (bytes <= 32).
QByteArray trimRight(QByteArrayView text);

} // namespace lorvo
