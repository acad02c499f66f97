#include "core/cds/cdstate.h"

#include <utility>

namespace lorvo {

CDState captureState(const DesignedCD& cd)
{
    CDState state;
    state.rows = cd.rows;
    state.nodes = captureNodes(cd.tree, cd.tree.root());
    state.directoryCounter = cd.tree.directoryCounter();
    state.capacity = cd.cdCapacity;
    state.label = cd.cdLabel;
    state.fileName = cd.cdFileName;
    return state;
}

std::vector<CDStateNode> captureNodes(const CDTree& tree, const CDNode* top)
{
    std::vector<CDStateNode> nodes;
    const std::vector<CDNode*> order = tree.preorder(top);
    nodes.reserve(order.size());
    // In preorder a node's parent is one of the nodes on the path down to it:
    // that path, with each node's position, is all there is to look in.
    std::vector<std::pair<const CDNode*, int>> path;
    for (const CDNode* n : order) {
        int parent = -1;
        if (n != top) {
            while (!path.empty() && path.back().first != n->parent())
                path.pop_back();
            parent = path.empty() ? 0 : path.back().second;
        }
        path.emplace_back(n, int(nodes.size()));
        nodes.push_back({parent, n->text, n->id()});
    }
    return nodes;
}

void restoreContent(DesignedCD& cd, const CDState& state, char sep)
{
    replaceRows(cd, state.rows, sep);

    // The tree is rebuilt whole and announced as one reset, not node by node.
    cd.tree.rebuild([&] {
        cd.tree.ReleaseTree();
        if (!state.nodes.empty()) {
            cd.tree.CreateRoot(state.nodes.front().text);
            std::vector<CDNode*> rebuilt{cd.tree.root()};
            rebuilt.reserve(state.nodes.size());
            for (size_t k = 1; k < state.nodes.size(); ++k) {
                const CDStateNode& n = state.nodes[k];
                // A capture lists every parent before its children; anything else
                // hangs under the root rather than being lost.
                CDNode* parent = n.parent >= 0 && size_t(n.parent) < k ? rebuilt[size_t(n.parent)] : cd.tree.root();
                rebuilt.push_back(cd.tree.addChild(parent, n.text, n.id));
            }
        }
        cd.tree.setDirectoryCounter(state.directoryCounter);
    });
}

} // namespace lorvo
