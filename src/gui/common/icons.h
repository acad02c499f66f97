#pragma once
// The program's image list: one icon per index, shared by the buttons, the
// list rows and the tree nodes (7 CD root, 13 directory, 14 software title,
// 15 melody; the command bar uses the others).
#include <QIcon>

namespace lorvo {
QIcon imageListIcon(int index); // a null icon for an index outside the list
} // namespace lorvo
