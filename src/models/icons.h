#pragma once
// The program's image list: one icon per index, shared by the buttons, the
// list rows and the tree nodes (7 CD root, 13 directory, 14 software title,
// 15 melody; the command bar uses the others).
#include "core/cds/cdtree.h"

#include <QIcon>

namespace lorvo {

// The indexes of the image list by what they show.
enum class Image : int {
    None = -1, // a command shown without an image
    Add = 0,
    Remove = 1,
    View = 2,
    New = 3,
    Open = 4,
    Save = 5,
    SaveAll = 6,
    CD = 7,
    Find = 8,
    Info = 9,
    Exit = 10,
    NewFolder = 11,
    Match = 12,
    Folder = 13,
    Software = 14,
    Melody = 15,
    SortAscending = 16,
    SortDescending = 17,
    About = 18,
};
// The tree nodes carry their image as a number of the same list.
static_assert(int(Image::CD) == kImageRoot && int(Image::Folder) == kImageDirectory &&
              int(Image::Software) == kImageSoftware && int(Image::Melody) == kImageMelody);

QIcon imageListIcon(int index); // a null icon for an index outside the list
inline QIcon imageListIcon(Image image)
{
    return imageListIcon(int(image));
}

} // namespace lorvo
