#pragma once
// The context menus of the lists. A menu is built afresh each time it opens,
// from the window's own command actions (the ones its bars show, so a command
// is enabled or hidden in the menu exactly as on its button) and a "Sort by"
// submenu of the list's columns. It opens with a right click, the Menu key or
// Shift+F10; from the keyboard it opens at the current row.
#include <QString>
#include <functional>
#include <span>
#include <vector>

class QAction;
class QMenu;
class QObject;
class QAbstractItemView;

namespace lorvo {

using MenuFiller = std::function<void(QMenu* menu)>;

// Gives `view` a context menu that `fill` fills when it opens, named after the
// view ("lvMainMenu"). `headerFill`, when given, fills the menu of the view's
// header ("lvMainHeaderMenu").
void setContextMenu(QAbstractItemView* view, MenuFiller fill, MenuFiller headerFill = {});

// The actions of `owner` (its own, not its children's) named in `names`, in
// order; an empty name stands for a separator and gives a null entry.
std::vector<QAction*> commandActions(const QObject* owner, std::span<const char* const> names);
// Adds `actions` to the menu, a separator for each null entry.
void addToMenu(QMenu* menu, const std::vector<QAction*>& actions);

// Adds to `menu` one item per visible column of `view` among `columns`, with
// its header's text; choosing one does what a click on that header does
// (`sortBy` gets the column).
void addSortItems(QMenu* menu, QAbstractItemView* view, std::span<const int> columns,
                  const std::function<void(int)>& sortBy);
// Adds an empty "Sort by" submenu (named "mnuSortBy") to `menu`, for the sort items.
QMenu* addSortMenu(QMenu* menu);

// The actions a menu shows, asked for each time it opens.
using MenuActions = std::function<std::vector<QAction*>()>;

// The menus of a sortable list: its own menu holds `commands`, then a "Sort
// by" submenu of `columns`; its header's menu holds the sort items alone.
// `moreSortItems`, when given, follow the column items after a separator.
void setSortableListMenus(QAbstractItemView* view, MenuActions commands, std::span<const int> columns,
                          std::function<void(int)> sortBy, MenuActions moreSortItems = {});

} // namespace lorvo
