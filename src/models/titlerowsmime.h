#pragma once
// The drag payload of every list that titles are dragged from onto a designed
// CD (the software list, the Find results, the melodies, a designed CD's own
// list and tree): the dragged rows whole, as the CD will hold them, and where
// they come from. A drop adds exactly these rows, so each window's drag
// carries its own selection; a drag from a designed CD also names the CD, so
// that a move can take the titles off it, and a tree's drag carries the
// dragged node with everything under it.
#include "core/cds/cdstate.h"
#include "core/cds/designedcd.h"

#include <QString>
#include <optional>
#include <vector>

class QMimeData;

namespace lorvo {

inline constexpr const char* kTitleRowsMimeType = "application/x-lorvo-title-rows";

// The source of rows dragged from a list of the catalogue, not from a designed CD.
inline constexpr int kFromCatalogue = -1;

struct TitleRows {
    int sourceCD = kFromCatalogue; // the index of the designed CD dragged from
    // Which window's designed CDs sourceCD counts among (CDSet::dragKey); 0
    // for none. Rows of another window's CDs are not this window's to move.
    quint64 sourceSet = 0;
    std::vector<CDRow> rows;
    // A tree's drag: the dragged node and everything under it (captureNodes),
    // rows holding the rows of its titles, and the node's place in its tree's
    // preorder. Empty, and -1, for rows of a list.
    std::vector<CDStateNode> branch;
    int branchAt = -1;
};

// A new QMimeData (owned by the caller) with the payload; nothing for no rows
// and no branch.
QMimeData* packTitleRows(const TitleRows& payload);
QMimeData* packTitleRows(const std::vector<CDRow>& rows, int sourceCD = kFromCatalogue);
// The payload of a drag, or nothing when it holds none or a damaged one.
std::optional<TitleRows> unpackTitleRows(const QMimeData* mime);
// Whether the drag's payload comes from designed CD `cd` of the set `set`;
// reads only the payload's head, so it costs nothing however many rows it holds.
bool draggedFromCD(const QMimeData* mime, quint64 set, int cd);

} // namespace lorvo
