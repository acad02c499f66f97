#include "gui/main/appicon.h"

#include <QString>

// The icon lives in a static library, whose resource registration the linker
// may drop; registering by hand keeps it reachable from any program.
static void initAppIconResources()
{
    Q_INIT_RESOURCE(appicon);
}

namespace lorvo {

QIcon applicationIcon()
{
    initAppIconResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/lorvo/app/%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace lorvo
