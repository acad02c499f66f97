#pragma once

namespace lorvo {

// The columns of a CD's list of titles; the software list shows the same.
struct CDColumns {
    enum Column { Title = 0, Size = 1, CDName = 2, Code = 3, ColumnCount = 4 };
};

} // namespace lorvo
