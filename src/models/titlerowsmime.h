#pragma once
// The drag payload of every list that titles are dragged from onto a designed
// CD (the software list, the Find results, the melodies): the source list's
// name and the dragged rows whole, as the CD will hold them. A drop adds
// exactly these rows, so each window's drag carries its own selection.
#include "core/cds/designedcd.h"

#include <QString>
#include <optional>
#include <vector>

class QMimeData;

namespace lorvo {

inline constexpr const char* kTitleRowsMimeType = "application/x-lorvo-title-rows";

struct TitleRows {
    QString source; // objectName of the list dragged from: "lvMain", "lvResult", "lvMelody"
    std::vector<CDRow> rows;
};

// A new QMimeData (owned by the caller) with the payload; nothing for no rows.
QMimeData* packTitleRows(const QString& source, const std::vector<CDRow>& rows);
// The payload of a drag, or nothing when it holds none or a damaged one.
std::optional<TitleRows> unpackTitleRows(const QMimeData* mime);

} // namespace lorvo
