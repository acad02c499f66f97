#pragma once
// The program's face on the desktop: the name of its desktop entry and its icon.
#include <QIcon>

namespace lorvo {

// The name of the desktop entry, the icon and the AppStream component.
inline constexpr const char* kDesktopFileName = "com.lorvo.Client";

// The application icon in all its sizes.
QIcon applicationIcon();

} // namespace lorvo
