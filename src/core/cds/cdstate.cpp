#include "core/cds/cdstate.h"

#include <QHash>

namespace lorvo {

CDState captureState(const DesignedCD& cd)
{
    CDState state;
    state.rows = cd.rows;
    const std::vector<CDNode*> order = cd.tree.preorder();
    QHash<const CDNode*, int> position;
    position.reserve(qsizetype(order.size()));
    state.nodes.reserve(order.size());
    for (const CDNode* n : order) {
        position.insert(n, int(state.nodes.size()));
        state.nodes.push_back({n->parent() ? position.value(n->parent(), 0) : -1, n->text, n->id()});
    }
    state.directoryCounter = cd.tree.directoryCounter();
    state.capacity = cd.cdCapacity;
    state.label = cd.cdLabel;
    state.fileName = cd.cdFileName;
    return state;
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
