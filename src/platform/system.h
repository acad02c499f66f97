#pragma once
// Facts about the operating system the program runs on, answered by the one
// file of this folder that is built for it.
namespace lorvo {

// True when no display of any kind is named (no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM, no -platform option), where the window toolkit would then
// abort with a message of its own. Always false where the toolkit needs no
// such name.
bool noDisplayNamed(int argc, char* argv[]);

// Whether the system's open and save dialogs match file patterns without
// regard to case by themselves (and know no bracket classes).
bool fileDialogsIgnoreCase();

} // namespace lorvo
