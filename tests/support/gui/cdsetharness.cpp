/*
 * Finds the widgets of a CD set by object name and carries designed CDs into another CD or into
 * the form a load delivers. Both conversions walk the tree in pre-order, where a parent comes
 * before its children, and express each parent as an index.
 */
#include "cdsetharness.h"

namespace lorvo::test {

CDSetWidgets findCDSetWidgets(QWidget& window, QLabel* statusFilePanel)
{
    CDSetWidgets w;
    w.window = &window;
    w.pageControl = window.findChild<QTabWidget*>("PageControl");
    for (int i = 0; i < 3; ++i) {
        // Object names count from 1, the arrays from 0; a name that isn't found leaves a null
        // pointer.
        const QString n = QString::number(i + 1);
        w.stacks[size_t(i)] = window.findChild<QStackedWidget*>("stackCD" + n);
        w.lists[size_t(i)] = window.findChild<QTreeView*>("lvCD" + n);
        w.trees[size_t(i)] = window.findChild<QTreeView*>("tvCD" + n);
    }
    w.efLabel = window.findChild<QLineEdit*>("efLabel");
    w.efCapacity = window.findChild<TIntegerEdit*>("efCapacity");
    w.efClient = window.findChild<QLineEdit*>("efClient");
    w.lblFree = window.findChild<QLabel*>("lblFree");
    w.capacityBar = window.findChild<QProgressBar*>("pbCapacity");
    w.statusFilePanel = statusFilePanel;
    return w;
}

void copyCD(const DesignedCD& from, DesignedCD& to)
{
    to.rows = from.rows;
    to.comparison = from.comparison;
    to.cdCapacity = from.cdCapacity;
    to.cdLabel = from.cdLabel;
    to.cdFileName = from.cdFileName;
    to.tree.ResetTree(from.tree.root() ? from.tree.root()->text : from.cdLabel);
    // Holds the new nodes at their source indexes, starting with the root that ResetTree made, so
    // a parent's index finds its copy.
    std::vector<CDNode*> made{to.tree.root()};
    const std::vector<CDNode*> nodes = from.tree.preorder();
    for (size_t k = 1; k < nodes.size(); ++k)
        made.push_back(
            to.tree.addChild(made[size_t(from.tree.indexOf(nodes[k]->parent()))], nodes[k]->text, nodes[k]->id()));
}

LoadedCD asLoaded(const DesignedCD& cd, const QByteArray& client)
{
    LoadedCD loaded;
    loaded.client = client;
    loaded.label = cd.cdLabel;
    loaded.capacity = cd.cdCapacity;
    loaded.rows = cd.rows;
    const std::vector<CDNode*> nodes = cd.tree.preorder();
    // The root is skipped, yet parent indexes still count it as 0: with nodes root, S7, D1, S12,
    // the last gets parent 2, though D1 stands at loaded.nodes[1].
    for (size_t k = 1; k < nodes.size(); ++k)
        loaded.nodes.push_back(LoadedNode{nodes[k]->id(), nodes[k]->text, cd.tree.indexOf(nodes[k]->parent())});
    return loaded;
}

} // namespace lorvo::test
