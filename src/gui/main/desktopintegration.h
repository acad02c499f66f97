#pragma once
// What users expect of a program on today's desktops, laid over the main
// window once it is built: shortcuts for the commands (shown in their
// tooltips), keyboard access to every button and to the picture, names for
// screen readers, the application icon; and the saved CDs named on the
// command line.
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace lorvo {

class TfrmMain;

// The name of the desktop entry, the icon and the AppStream component.
inline constexpr const char* kDesktopFileName = "com.lorvo.Client";

struct CommandShortcut {
    QString action;           // object name of the command's QAction
    QList<QKeySequence> keys; // the first one is shown in the tooltip
};
// Every command of the command bar with its keys, in bar order.
std::vector<CommandShortcut> commandShortcuts();

// The application icon in all its sizes.
QIcon applicationIcon();

// Called once by the main window at the end of its construction.
void integrateWithDesktop(TfrmMain& window);

// Opens the saved-CD files named at start: the first into CD 1, the second
// into CD 2, the third into CD 3, each as a dropped file is read, with the
// same messages. More files than CDs are named in one message. CD 1 is the
// current CD afterwards.
void openStartFiles(TfrmMain& window, const QStringList& paths);

} // namespace lorvo
