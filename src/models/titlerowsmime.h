#pragma once
// The drag payload of every list that titles are dragged from onto a designed
// CD (the software list, the Find results, the melodies): the dragged rows
// whole, as the CD will hold them, and the designed CD they come from (none
// for the catalogue's lists). A drop adds exactly these rows, so each window's
// drag carries its own selection.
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
    std::vector<CDRow> rows;
};

// A new QMimeData (owned by the caller) with the payload; nothing for no rows.
QMimeData* packTitleRows(const std::vector<CDRow>& rows, int sourceCD = kFromCatalogue);
// The payload of a drag, or nothing when it holds none or a damaged one.
std::optional<TitleRows> unpackTitleRows(const QMimeData* mime);

} // namespace lorvo
