#pragma once
// The one table of the program's commands: each command's object name
// (carried by its QAction and, on a tool bar, its button), its hint (the
// action's text, status tip and tooltip), its image and its keys. Tool bars,
// context menus, shortcuts and tooltips are all made from it, where the window
// builds its bars and menus.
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

// The main window's commands that no bar shows: they sit in the context menus
// of the designed CDs (the undo and redo actions take the text of the step
// they undo, "Undo Add") and switch between the CDs from anywhere in the window.
// Best Fill sits in the menus of the lists of titles, the Find and Melodies
// windows' included.
inline constexpr Command kMainMenuCommands[] = {
    {"actBestFill", "Best Fill", Image::None, QKeySequence::UnknownKey, "Ctrl+B"},
    {"actRename", "Rename", Image::None, QKeySequence::UnknownKey, "F2"},
    {"actUndo", "Undo", Image::None, QKeySequence::UnknownKey, "Ctrl+Z"},
    {"actRedo", "Redo", Image::None, QKeySequence::UnknownKey, "Ctrl+Shift+Z; Ctrl+Y"},
    {"actNextCD", "Next CD", Image::None, QKeySequence::UnknownKey, "Ctrl+Tab"},
    {"actPreviousCD", "Previous CD", Image::None, QKeySequence::UnknownKey, "Ctrl+Shift+Tab"},
    {"actCD1", "CD 1", Image::None, QKeySequence::UnknownKey, "Alt+1"},
    {"actCD2", "CD 2", Image::None, QKeySequence::UnknownKey, "Alt+2"},
    {"actCD3", "CD 3", Image::None, QKeySequence::UnknownKey, "Alt+3"},
};

// The keys of a command: the platform's standard keys, then ours where they
// differ. The first one is the one the tooltip shows.
QList<QKeySequence> commandKeys(const Command& command);

// The command's action, owned by `owner`, with its name, hint, image, keys and
// a tooltip that shows the first of them; the window adds it where it is used.
QAction* makeCommandAction(QWidget* owner, const Command& command);
// Gives an action made elsewhere (an undo action) the command's name, hint and keys.
void applyCommand(QAction* action, const Command& command);
// The command in `commands` named `name` (nullptr when none is).
const Command* findCommand(std::span<const Command> commands, const char* name);

// Adds the command to the bar as an action owned by `owner` (as
// makeCommandAction makes it). The button carries the
// command's name and hint (for screen readers too), shows a hand cursor and
// takes the focus from the Tab key, so that Space presses it.
QAction* addCommand(QWidget* owner, QToolBar* bar, const Command& command);

// A fixed tool bar of 16-pixel icons named `name`, holding `commands` in
// order (each as addCommand makes it).
QToolBar* makeCommandBar(QWidget* owner, const char* name, std::span<const Command> commands);
// The action of the bar's command named `name` (nullptr when it has none).
QAction* commandAction(const QToolBar* bar, const char* name);

} // namespace lorvo
