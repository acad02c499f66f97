#pragma once
// Observers of a designed CD's rows and tree. Every change that the core
// functions make is announced before and after, so an item model can pass it
// on row by row and the views keep their selection and expansion by
// themselves. Core itself shows nothing.
#include <vector>

namespace lorvo {

class CDNode;

class CDRowsObserver {
public:
    virtual ~CDRowsObserver() = default;
    virtual void rowsAboutToBeInserted(int first, int last) = 0;
    virtual void rowsInserted() = 0;
    virtual void rowsAboutToBeRemoved(int first, int last) = 0;
    virtual void rowsRemoved() = 0;
    // A sort: newPosition[old] is the place row `old` moved to.
    virtual void rowsAboutToBeReordered() = 0;
    virtual void rowsReordered(const std::vector<int>& newPosition) = 0;
    virtual void rowsAboutToBeReset() = 0;
    virtual void rowsReset() = 0;
};

class CDTreeObserver {
public:
    virtual ~CDTreeObserver() = default;
    virtual void nodeAboutToBeAdded(const CDNode* parent, int row) = 0;
    virtual void nodeAdded() = 0;
    // The node goes with its whole subtree.
    virtual void nodeAboutToBeRemoved(const CDNode* node) = 0;
    virtual void nodeRemoved() = 0;
    virtual void nodeAboutToBeMoved(const CDNode* node, const CDNode* newParent, int newRow) = 0;
    virtual void nodeMoved() = 0;
    // The children of parent change places among themselves (a re-sort).
    virtual void childrenAboutToBeReordered(const CDNode* parent) = 0;
    virtual void childrenReordered(const CDNode* parent) = 0;
    virtual void nodeTextChanged(const CDNode* node) = 0;
    virtual void treeAboutToBeReset() = 0;
    virtual void treeReset() = 0;
};

} // namespace lorvo
