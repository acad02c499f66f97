#pragma once
// A designed CD's content as plain data: its rows, its tree in preorder with
// parents, the directory counter, label, capacity and file name. An edit that
// cannot be taken back step by step (New, Open, a removal) keeps the state
// before and after it, and restoring one puts the CD back exactly, announced
// to the observers as one reset of the rows and one of the tree.
#include "core/cds/designedcd.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace lorvo {

struct CDStateNode {
    int parent = -1; // preorder index of the parent; -1 for the root
    QByteArray text;
    QByteArray id;
    bool operator==(const CDStateNode&) const = default;
};

struct CDState {
    std::vector<CDRow> rows;
    std::vector<CDStateNode> nodes; // preorder, root first; empty for a tree without a root
    int directoryCounter = 0;
    qint32 capacity = 0;
    QByteArray label;
    QString fileName;
    bool operator==(const CDState&) const = default;
};

CDState captureState(const DesignedCD& cd);
// The node `top` of tree with everything under it, in tree order, parents by
// their index in the result (-1 for top); nothing for a node of another tree.
std::vector<CDStateNode> captureNodes(const CDTree& tree, const CDNode* top);

// Puts back the rows and the tree of state. The rows keep the state's order
// unless a different comparison came into force since (then they are placed by
// it). Label, capacity and file name are left to the caller, which knows which
// of them the edit touched.
void restoreContent(DesignedCD& cd, const CDState& state, char sep);

} // namespace lorvo
