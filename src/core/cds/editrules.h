#pragma once
// Adding titles to and removing them from a designed CD, keeping every list
// row and its tree node in step.
#include "core/cds/cdstate.h"
#include "core/cds/designedcd.h"

namespace lorvo {

struct AddRefusal {
    enum Reason { Duplicate, InsideSoftware, DirectoryInsideSoftware } reason;
    QByteArray title; // a directory's name for DirectoryInsideSoftware
};

struct AddReport {
    std::vector<AddRefusal> refusals; // in the order of the candidates
    int added = 0;
    QByteArray lastAddedId;          // the row to select in list mode
    CDNode* lastAddedNode = nullptr; // the node to select in tree mode
    // For each candidate (each node of a branch), whether it is now on the CD:
    // what a move takes off the CD it came from.
    std::vector<bool> placed;
};

// Adds the candidates in order. List mode: each becomes a row and a last child
// of the root. Tree mode: each goes under `selected` (the root when nothing is
// selected), and the new node becomes the selection for the next candidate, so
// a second title is refused as InsideSoftware. An id already on the CD is
// refused as Duplicate (the same title however its code is spelled, sameId),
// also when an earlier candidate of the same call put it
// there. A `selected` node of another tree counts as no selection. A tree
// without a root is given one (carrying cdLabel) first.
// With AddTarget::Keep, tree mode puts every candidate under `selected`
// instead (for commands that place a set of titles in one directory at once).
enum class AddTarget { FollowAdded, Keep };
AddReport AddToCD(DesignedCD& cd, const std::vector<CDRow>& candidates, ViewMode mode, CDNode* selected, char sep,
                  AddTarget targetRule = AddTarget::FollowAdded);

// Tree mode, a node of another CD's tree with everything under it: `branch`
// lists them in tree order (captureNodes) and `rows` holds the list rows of
// its titles. The branch goes under `selected` (the root when nothing is
// selected) by the rules of the add and of Create Directory: a title as
// AddToCD adds it (refused as Duplicate when its ID is on the CD already, as
// InsideSoftware under a title), a directory as a new directory of the same
// name numbered by this tree (refused as DirectoryInsideSoftware under a
// title, and silently when its parent already holds that name). What lies
// under a node that was refused stays out with it; a title node without its
// row is left out silently. The report's lastAddedNode is the branch's own
// node when it went on, and `placed` runs over the branch.
AddReport AddBranchToCD(DesignedCD& cd, const std::vector<CDStateNode>& branch, const std::vector<CDRow>& rows,
                        CDNode* selected, char sep);
// After a move of the branch under `top` (top included) to another CD: takes
// off what went on there, `placed` running over the branch in tree order. A
// title goes with its row; a directory goes when everything in it went, so
// what was refused stays where it stood. Returns how many nodes went: 0 for
// the root, a node of another tree or a `placed` that does not fit the
// branch, and the branch's size when top itself went.
size_t removeMovedBranch(DesignedCD& cd, CDNode* top, const std::vector<bool>& placed);

// List mode: removes the rows at the given indexes with their nodes; a row
// without a node is still removed. Indexes out of range are ignored; a row
// whose ID names the root or a directory takes no node with it.
void removeRows(DesignedCD& cd, std::vector<int> rowIndexes);
// Tree mode: removes the node with its subtree and every row whose node was in
// it. Returns false (nothing done) for the root or null.
bool removeNode(DesignedCD& cd, CDNode* node);

// Create Directory: the typed name loses its trailing blanks and control
// characters and gets its first letter capitalised (a leading blank is kept,
// and then nothing is capitalised). The directory goes under `selected` (the
// root when nothing is selected) as its last child with the next directory ID.
struct DirectoryResult {
    enum Status {
        Created,
        EmptyName,   // nothing to create, no message
        InsideTitle, // the selected node is a title: refused with a message
        NameTaken,   // the parent already holds that name: nothing, no message
    } status = EmptyName;
    CDNode* node = nullptr; // the new directory
};
DirectoryResult CreateDirectory(DesignedCD& cd, CDNode* selected, QByteArrayView typedName);

// Only the root and directories are renamed in place; a title keeps the
// catalogue's text.
bool isRenamable(const CDNode* node);
// A directory renamed in place takes the text exactly as given: nothing is
// trimmed or capitalised, and an empty text is taken too; its level then
// re-sorts. Abandoned (false, nothing changed) for anything but a directory of
// cd's tree, and when the name is taken under its parent, its own current name
// included, so a change of letter case or trailing blanks alone is abandoned.
bool RenameDirectory(DesignedCD& cd, CDNode* node, QByteArray text);

} // namespace lorvo
