#pragma once
// The one table of the program's tool-bar commands: each command's object
// name (carried by its QAction and its button), its hint (the action's text,
// status tip and tooltip), its image and its keys. Tool bars, shortcuts and
// tooltips are all made from it, where the window builds its bars.
#include "models/icons.h"

#include <QKeySequence>
#include <QList>
#include <span>

class QAction;
class QToolBar;
class QWidget;

namespace lorvo {

struct Command {
    const char* name;
    const char* hint;
    Image image;
    // The platform's keys for the command, where it has a standard one, then
    // ours (portable text, several separated by "; "; empty: no keys).
    QKeySequence::StandardKey standardKeys = QKeySequence::UnknownKey;
    const char* keys = "";
};

// The main window's command bar, in bar order.
inline constexpr Command kMainCommands[] = {
    // Ctrl+= is the key of Ctrl++ without Shift on a US layout.
    {"btnAdd", "Add", Image::Add, QKeySequence::UnknownKey, "Ctrl++; Ctrl+="},
    {"btnRemove", "Remove", Image::Remove, QKeySequence::UnknownKey, "Ctrl+-"},
    {"btnView", "View", Image::View, QKeySequence::UnknownKey, "F3"},
    {"btnNew", "New", Image::New, QKeySequence::New, "Ctrl+N"},
    {"btnOpen", "Open", Image::Open, QKeySequence::Open, "Ctrl+O"},
    {"btnSave", "Save", Image::Save, QKeySequence::Save, "Ctrl+S"},
    {"btnSaveAll", "Save All", Image::SaveAll, QKeySequence::UnknownKey, "Ctrl+Shift+S"},
    {"btnFind", "Find", Image::Find, QKeySequence::Find, "Ctrl+F"},
    {"btnTree", "CD Structure", Image::CD, QKeySequence::UnknownKey, "Ctrl+T"},
    {"btnDir", "Create Directory", Image::NewFolder, QKeySequence::UnknownKey, "Ctrl+Shift+N"},
    {"btnInfo", "Info", Image::Info, QKeySequence::HelpContents, "F1"},
    {"btnAbout", "About...", Image::About, QKeySequence::UnknownKey, "Shift+F1"},
    {"btnClose", "Exit", Image::Exit, QKeySequence::Quit, "Ctrl+Q"},
};

// The software list's sort and match bar.
inline constexpr Command kSortCommands[] = {
    {"btnSortCodeAsc", "Sort by Date Ascendent", Image::SortAscending},
    {"btnSortCodeDesc", "Sort by Date Descendent", Image::SortDescending},
    {"btnMatch", "Match only from the start", Image::Match},
};

// The Find window's bar.
inline constexpr Command kFindCommands[] = {
    {"btnFind", "Find", Image::Find},
    {"btnAdd", "Add", Image::Add},
    {"btnMatch", "Match only from the start", Image::Match},
};

// The keys of a command: the platform's standard keys, then ours where they
// differ. The first one is the one the tooltip shows.
QList<QKeySequence> commandKeys(const Command& command);

// Adds the command to the bar as an action owned by `owner`, with its keys
// and a tooltip that shows the first of them. The button carries the
// command's name and hint (for screen readers too), shows a hand cursor and
// takes the focus from the Tab key, so that Space presses it.
QAction* addCommand(QWidget* owner, QToolBar* bar, const Command& command);

// A fixed tool bar of 16-pixel icons named `name`, holding `commands` in
// order (each as addCommand makes it).
QToolBar* makeCommandBar(QWidget* owner, const char* name, std::span<const Command> commands);
// The action of the bar's command named `name` (nullptr when it has none).
QAction* commandAction(const QToolBar* bar, const char* name);

} // namespace lorvo
