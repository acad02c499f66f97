#pragma once
#include <QByteArrayView>

namespace lorvo {

// The order chosen for a sortable list. None: no comparison chosen yet, the
// list is ordered by title in the user's locale collation.
enum class Comparison { None, Title, Size, CDName, CodeAscending, CodeDescending };

// The comparison a click on a list's column header chooses. The software list
// and the CD lists share their column order: Title, Size, CD Name, Code; any
// other column ("Code") keeps the comparison in force.
constexpr Comparison comparisonForColumn(int column, Comparison inForce)
{
    switch (column) {
    case 0:
        return Comparison::Title;
    case 1:
        return Comparison::Size;
    case 2:
        return Comparison::CDName;
    default:
        return inForce;
    }
}

// Three-way comparison of two 8-bit titles in the user's locale collation
// (QCollator of the system locale over the Windows-1252 decoded text).
int collateTitles(QByteArrayView a, QByteArrayView b);

} // namespace lorvo
