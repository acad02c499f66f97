// X11 and Wayland desktops: the toolkit needs a display named in the
// environment or on the command line; file names have case.
#include "platform/system.h"

#include <cstdlib>
#include <cstring>

namespace lorvo {

namespace {
bool namedInEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
} // namespace

bool noDisplayNamed(int argc, char* argv[])
{
    if (namedInEnvironment("QT_QPA_PLATFORM") || namedInEnvironment("DISPLAY") || namedInEnvironment("WAYLAND_DISPLAY"))
        return false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-platform") == 0 || std::strcmp(arg, "--platform") == 0 ||
            startsWith(arg, "-platform=") || startsWith(arg, "--platform="))
            return false;
    }
    return true;
}

bool fileDialogsIgnoreCase()
{
    return false;
}

} // namespace lorvo
