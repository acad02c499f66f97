// Windows: the desktop is always there; names match without regard to case
// and the native dialog knows no bracket classes.
#include "platform/system.h"

namespace lorvo {

bool noDisplayNamed(int, char*[])
{
    return false;
}

bool fileDialogsIgnoreCase()
{
    return true;
}

} // namespace lorvo
