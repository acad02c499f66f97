// Systems whose desktop needs no display named (macOS and others): file names
// are matched as the patterns say.
#include "platform/system.h"

namespace lorvo {

bool noDisplayNamed(int, char*[])
{
    return false;
}

bool fileDialogsIgnoreCase()
{
    return false;
}

} // namespace lorvo
