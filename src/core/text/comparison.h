#pragma once
#include <QByteArrayView>

namespace lorvo {

// The order chosen for a sortable list. None: no comparison chosen yet, the
// list is ordered by title in the user's locale collation.
enum class Comparison { None, Title, Size, CDName, CodeAscending, CodeDescending };

// Three-way comparison of two 8-bit titles in the user's locale collation
// (QCollator of the system locale over the Windows-1252 decoded text).
int collateTitles(QByteArrayView a, QByteArrayView b);

} // namespace lorvo
