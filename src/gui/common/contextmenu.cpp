/*
 * Fills and opens the context menus of item views. setContextMenu hangs an event filter on the
 * view; on a right click or a menu key it makes a new menu, lets the stored filler put actions in
 * it and pops it up. setSortableListMenus builds two such fillers around one set of sort items,
 * which go into a submenu for the list and straight into the header's menu.
 */
#include "gui/common/contextmenu.h"

#include "gui/common/widgetstyle.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace lorvo {

namespace {

// Opens the view's menus: the list's on its viewport and from the keyboard,
// the header's on the header.
class ContextMenuOpener : public QObject {
public:
    ContextMenuOpener(QAbstractItemView* view, MenuFiller fill, MenuFiller headerFill)
        : QObject(view), m_view(view), m_fill(std::move(fill)), m_headerFill(std::move(headerFill))
    {
        view->setContextMenuPolicy(Qt::PreventContextMenu);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        // Tests the member because the parameter has already been moved from. Without a header
        // filler the header is not watched and keeps its own handling.
        if (QHeaderView* header = columnHeader(view); m_headerFill && header)
            header->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ContextMenu) {
            auto* e = static_cast<QContextMenuEvent*>(event);
            if (const QHeaderView* header = columnHeader(m_view); header && watched == header->viewport()) {
                open(m_headerFill, QStringLiteral("HeaderMenu"), e->globalPos());
                return true;
            }
            // An event that did not come from the mouse is placed by the current row, not by the
            // position it carries. Returning true stops the event here even when the menu turns
            // out empty.
            open(m_fill, QStringLiteral("Menu"),
                 e->reason() == QContextMenuEvent::Mouse ? e->globalPos() : keyboardPosition());
            return true;
        }
        if (event->type() == QEvent::KeyPress && watched == m_view) {
            auto* e = static_cast<QKeyEvent*>(event);
            // Where the platform turns the Menu key into a context-menu event,
            // the menu is open already and has the key.
            const bool menuKey = e->key() == Qt::Key_Menu && e->modifiers() == Qt::NoModifier;
            const bool shiftF10 = e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier;
            if ((menuKey || shiftF10) && !QApplication::activePopupWidget()) {
                open(m_fill, QStringLiteral("Menu"), keyboardPosition());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Below the current row, or the list's top left corner without one.
    QPoint keyboardPosition() const
    {
        QPoint at(0, 0);
        const QModelIndex current = m_view->currentIndex();
        if (current.isValid()) {
            // visualRect gives viewport coordinates. A row scrolled out of sight does not meet the
            // viewport's rectangle, so the menu falls back to the corner instead of opening away
            // from the list.
            const QRect row = m_view->visualRect(current);
            if (row.intersects(m_view->viewport()->rect()))
                at = QPoint(row.left(), row.bottom());
        }
        return m_view->viewport()->mapToGlobal(at);
    }

    void open(const MenuFiller& fill, const QString& suffix, QPoint globalPos)
    {
        if (!fill)
            return;
        auto* menu = new QMenu(m_view);
        menu->setObjectName(m_view->objectName() + suffix);
        // popup returns while the menu is still open, so the menu has to free itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fill(menu);
        // isEmpty counts neither separators nor hidden actions. Such a menu is not shown, so it
        // would never close and delete itself; it is deleted by hand.
        if (menu->isEmpty()) {
            delete menu;
            return;
        }
        menu->popup(globalPos);
    }

    QAbstractItemView* m_view;
    MenuFiller m_fill;
    MenuFiller m_headerFill;
};

} // namespace

void setContextMenu(QAbstractItemView* view, MenuFiller fill, MenuFiller headerFill)
{
    // The opener is a child of the view, which deletes it, so the pointer need not be kept.
    new ContextMenuOpener(view, std::move(fill), std::move(headerFill));
}

std::vector<QAction*> commandActions(const QObject* owner, std::span<const char* const> names)
{
    std::vector<QAction*> actions;
    for (const char* name : names) {
        if (!*name) {
            actions.push_back(nullptr);
            continue;
        }
        // A name without a matching direct child is skipped, not stored as null, because addToMenu
        // turns null into a separator.
        if (auto* a = owner->findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            actions.push_back(a);
    }
    return actions;
}

void addToMenu(QMenu* menu, const std::vector<QAction*>& actions)
{
    for (QAction* a : actions) {
        if (a)
            menu->addAction(a);
        else
            menu->addSeparator();
    }
}

void addSortItems(QMenu* menu, QAbstractItemView* view, std::span<const int> columns,
                  const std::function<void(int)>& sortBy)
{
    const QAbstractItemModel* model = view->model();
    const QHeaderView* header = columnHeader(view);
    if (!model || !header)
        return;
    for (int column : columns) {
        if (header->isSectionHidden(column))
            continue;
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        QAction* item = menu->addAction(caption);
        item->setObjectName(QStringLiteral("mniSortBy%1").arg(column));
        // The list may be gone by the time a queued trigger arrives.
        QObject::connect(item, &QAction::triggered, view, [sortBy, column] { sortBy(column); });
    }
}

QMenu* addSortMenu(QMenu* menu)
{
    QMenu* sub = menu->addMenu(QStringLiteral("Sort by"));
    sub->setObjectName(QStringLiteral("mnuSortBy"));
    return sub;
}

void setSortableListMenus(QAbstractItemView* view, MenuActions commands, std::span<const int> columns,
                          std::function<void(int)> sortBy, MenuActions moreSortItems)
{
    // Copying the span does not copy its elements, so the array behind columns must outlive the
    // menus' use. commands is called unchecked and must hold a function; moreSortItems may be
    // empty.
    const auto sortItems = [view, columns, sortBy, moreSortItems](QMenu* menu) {
        addSortItems(menu, view, columns, sortBy);
        if (moreSortItems) {
            menu->addSeparator();
            addToMenu(menu, moreSortItems());
        }
    };
    setContextMenu(
        view,
        [commands, sortItems](QMenu* menu) {
            addToMenu(menu, commands());
            if (!menu->isEmpty())
                menu->addSeparator();
            sortItems(addSortMenu(menu));
        },
        sortItems);
}

} // namespace lorvo
