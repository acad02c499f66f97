/*
 * Turns rows of the command tables into Qt actions and tool bar buttons. makeCommandBar passes
 * each row to addCommand, which gets the action from makeCommandAction; that in turn has
 * applyCommand set its name, hint, keys and tooltip. The object name set on the way is what
 * commandAction later searches for.
 */
#include "gui/common/commands.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

namespace lorvo {

QList<QKeySequence> commandKeys(const Command& command)
{
    QList<QKeySequence> keys;
    if (command.standardKeys != QKeySequence::UnknownKey)
        keys = QKeySequence::keyBindings(command.standardKeys);
    // A key found in both sources is kept once: where the platform binds New to Ctrl+N, btnNew's
    // own Ctrl+N is dropped. btnAdd has no standard key, so it gets Ctrl++ and then Ctrl+=.
    for (const QKeySequence& own :
         QKeySequence::listFromString(QString::fromLatin1(command.keys), QKeySequence::PortableText)) {
        if (!own.isEmpty() && !keys.contains(own))
            keys.append(own);
    }
    return keys;
}

void applyCommand(QAction* action, const Command& command)
{
    const QString hint = QString::fromLatin1(command.hint);
    action->setObjectName(QLatin1String(command.name));
    action->setStatusTip(hint);
    const QList<QKeySequence> keys = commandKeys(command);
    action->setShortcuts(keys);
    // The status bar keeps the bare hint; the tooltip adds the key.
    action->setToolTip(keys.isEmpty()
                           ? hint
                           : QStringLiteral("%1 (%2)").arg(hint, keys.constFirst().toString(QKeySequence::NativeText)));
}

QAction* makeCommandAction(QWidget* owner, const Command& command)
{
    auto* action = new QAction(imageListIcon(command.image), QString::fromLatin1(command.hint), owner);
    applyCommand(action, command);
    return action;
}

const Command* findCommand(std::span<const Command> commands, const char* name)
{
    for (const Command& c : commands) {
        if (qstrcmp(c.name, name) == 0)
            return &c;
    }
    return nullptr;
}

QAction* addCommand(QWidget* owner, QToolBar* bar, const Command& command)
{
    const QString hint = QString::fromLatin1(command.hint);
    QAction* action = makeCommandAction(owner, command);
    bar->addAction(action);
    if (QWidget* button = bar->widgetForAction(action)) {
        button->setObjectName(QLatin1String(command.name));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleName(hint);
    }
    return action;
}

QToolBar* makeCommandBar(QWidget* owner, const char* name, std::span<const Command> commands)
{
    // Made without a parent, so the caller must place it in a window or delete it. The actions
    // belong to owner, not to the bar.
    auto* bar = new QToolBar;
    bar->setObjectName(QLatin1String(name));
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const Command& c : commands)
        addCommand(owner, bar, c);
    return bar;
}

QAction* commandAction(const QToolBar* bar, const char* name)
{
    // Only this bar is searched, so a name that two tables use, such as btnFind, gives the action
    // shown here.
    for (QAction* a : bar->actions()) {
        if (a->objectName() == QLatin1String(name))
            return a;
    }
    return nullptr;
}

} // namespace lorvo
