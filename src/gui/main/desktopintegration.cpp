#include "gui/main/desktopintegration.h"

#include "gui/cds/cdsetwidget.h"
#include "gui/common/dialogs.h"
#include "gui/main/mainwindow.h"
#include "gui/savedcd/savedcdcommands.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

// The icon lives in a static library, whose resource registration the linker
// may drop; registering by hand keeps it reachable from any program.
static void initAppIconResources()
{
    Q_INIT_RESOURCE(appicon);
}

namespace lorvo {

namespace {

const char* const kCaptionProperty = "lorvoCaption";

// The keys of a standard action of the platform, with a key of our own for
// platforms that have none (Quit on Windows, for one) or another one.
QList<QKeySequence> keysFor(QKeySequence::StandardKey standard, const char* fallback)
{
    QList<QKeySequence> keys;
    if (standard != QKeySequence::UnknownKey)
        keys = QKeySequence::keyBindings(standard);
    const QKeySequence own(QString::fromLatin1(fallback), QKeySequence::PortableText);
    if (!keys.contains(own))
        keys.append(own);
    return keys;
}

// Names for screen readers of the controls that have no fixed hint.
QString fixedName(const QString& objectName)
{
    static const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("lvMain"), QStringLiteral("Software List")},
        {QStringLiteral("lvCateg"), QStringLiteral("Category")},
        {QStringLiteral("dbiPic"), QStringLiteral("Picture")},
        {QStringLiteral("pbCapacity"), QStringLiteral("Used space")},
        {QStringLiteral("PageControl"), QStringLiteral("Designed CDs")},
        {QStringLiteral("CommandBar"), QStringLiteral("Commands")},
        {QStringLiteral("ToolBar"), QStringLiteral("Sort and match")},
        {QStringLiteral("StatusBar"), QStringLiteral("Status")},
        {QStringLiteral("popView"), QStringLiteral("View")},
    };
    for (const auto& [name, text] : names) {
        if (name == objectName)
            return text;
    }
    // The views of designed CD n, list and tree alike.
    for (const QLatin1String prefix : {QLatin1String("lvCD"), QLatin1String("tvCD")}) {
        if (objectName.size() == prefix.size() + 1 && objectName.startsWith(prefix) && objectName.back().isDigit())
            return QStringLiteral("Designed CD ") + objectName.back();
    }
    return {};
}

// Labels that show a value after a caption of their own: a screen reader
// reads the caption with the value, which changes.
QString valueCaption(const QString& objectName)
{
    static const QList<std::pair<QString, QString>> captions = {
        {QStringLiteral("lblYear"), QStringLiteral("Year")},
        {QStringLiteral("lblFree"), QStringLiteral("Free (Mb)")},
        {QStringLiteral("StatusBarPanel0"), QStringLiteral("Hint")},
        {QStringLiteral("StatusBarPanel1"), QStringLiteral("File")},
    };
    for (const auto& [name, caption] : captions) {
        if (name == objectName)
            return caption;
    }
    return {};
}

class CaptionedValueAccessible : public QAccessibleWidget {
public:
    explicit CaptionedValueAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        const QString value = static_cast<QLabel*>(widget())->text();
        switch (t) {
        case QAccessible::Name: {
            const QString caption = widget()->property(kCaptionProperty).toString();
            return value.isEmpty() ? caption : caption + QStringLiteral(": ") + value;
        }
        case QAccessible::Value:
            return value;
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* captionedValueFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLabel") && object && object->property(kCaptionProperty).isValid())
        return new CaptionedValueAccessible(static_cast<QLabel*>(object));
    return nullptr;
}

// The name a screen reader gives a named control: its fixed name, its hint, or
// the caption of the group it sits in.
QString accessibleNameFor(QWidget* w)
{
    QString name = fixedName(w->objectName());
    if (name.isEmpty()) {
        if (auto* button = qobject_cast<QToolButton*>(w); button && button->defaultAction())
            name = button->defaultAction()->statusTip();
    }
    if (name.isEmpty())
        name = w->statusTip();
    for (QWidget* p = w->parentWidget(); name.isEmpty() && p; p = p->parentWidget()) {
        if (auto* group = qobject_cast<QGroupBox*>(p))
            name = group->title();
    }
    return name;
}

void nameControls(TfrmMain& window)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(captionedValueFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    for (QWidget* w : window.findChildren<QWidget*>()) {
        const QString objectName = w->objectName();
        if (objectName.isEmpty() || objectName.startsWith(QLatin1String("qt_")))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString caption = valueCaption(objectName);
            if (!caption.isEmpty()) {
                label->setProperty(kCaptionProperty, caption);
                // An interface made before the caption was known would keep the bare value.
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
                if (iface && !dynamic_cast<CaptionedValueAccessible*>(iface))
                    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
                continue;
            }
        }
        if (!w->accessibleName().isEmpty())
            continue;
        const QString name = accessibleNameFor(w);
        if (!name.isEmpty())
            w->setAccessibleName(name);
    }
    if (QWidget* picture = window.findChild<QWidget*>(QStringLiteral("dbiPic")))
        picture->setAccessibleDescription(QStringLiteral("Enter shows the picture full screen"));
}

void setShortcuts(TfrmMain& window)
{
    for (const CommandShortcut& c : commandShortcuts()) {
        QAction* action = window.action(c.action);
        if (!action)
            continue;
        action->setShortcuts(c.keys);
        // The status bar keeps the bare hint; the tooltip adds the key.
        const QString hint = action->statusTip().isEmpty() ? action->text() : action->statusTip();
        action->setToolTip(QStringLiteral("%1 (%2)").arg(hint, c.keys.constFirst().toString(QKeySequence::NativeText)));
    }
}

// Buttons of the tool bars take the focus from the Tab key, so Space can press them.
void reachButtonsByKeyboard(TfrmMain& window)
{
    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            if (!button->objectName().startsWith(QLatin1String("qt_")))
                button->setFocusPolicy(Qt::TabFocus);
        }
    }
    // The View button's menu, which the mouse drops down with the arrow, drops down with Shift+F3.
    if (auto* view = window.findChild<QToolButton*>(QStringLiteral("btnView"))) {
        auto* dropDown = new QShortcut(QKeySequence(QStringLiteral("Shift+F3")), &window);
        dropDown->setObjectName(QStringLiteral("viewMenuShortcut"));
        QObject::connect(dropDown, &QShortcut::activated, view, &QToolButton::showMenu);
    }
    // Enter on the picture shows it full screen, as a double click does.
    if (QWidget* picture = window.findChild<QWidget*>(QStringLiteral("dbiPic")))
        picture->setFocusPolicy(Qt::TabFocus);
}

// The capacity box refuses every non-digit key it is given, Ctrl with a
// letter included: such keys stay with the box instead of running a command.
class CapacityKeysKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers mods = key->modifiers();
            const bool ctrlLetter = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) &&
                                    key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
            if (ctrlLetter || !key->text().isEmpty()) {
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

std::vector<CommandShortcut> commandShortcuts()
{
    struct Entry {
        const char* action;
        QKeySequence::StandardKey standard;
        const char* own;
    };
    static const Entry entries[] = {
        {"btnAdd", QKeySequence::UnknownKey, "Ctrl++"},
        {"btnRemove", QKeySequence::UnknownKey, "Ctrl+-"},
        {"btnView", QKeySequence::UnknownKey, "F3"},
        {"btnNew", QKeySequence::New, "Ctrl+N"},
        {"btnOpen", QKeySequence::Open, "Ctrl+O"},
        {"btnSave", QKeySequence::Save, "Ctrl+S"},
        {"btnSaveAll", QKeySequence::UnknownKey, "Ctrl+Shift+S"},
        {"btnFind", QKeySequence::Find, "Ctrl+F"},
        {"btnTree", QKeySequence::UnknownKey, "Ctrl+T"},
        {"btnDir", QKeySequence::UnknownKey, "Ctrl+Shift+N"},
        {"btnInfo", QKeySequence::HelpContents, "F1"},
        {"btnAbout", QKeySequence::UnknownKey, "Shift+F1"},
        {"btnClose", QKeySequence::Quit, "Ctrl+Q"},
    };
    std::vector<CommandShortcut> out;
    for (const Entry& e : entries)
        out.push_back({QString::fromLatin1(e.action), keysFor(e.standard, e.own)});
    return out;
}

QIcon applicationIcon()
{
    initAppIconResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/lorvo/app/%1.png").arg(size), QSize(size, size));
    return icon;
}

void integrateWithDesktop(TfrmMain& window)
{
    window.setWindowIcon(applicationIcon());
    setShortcuts(window);
    reachButtonsByKeyboard(window);
    if (QWidget* capacity = window.findChild<QWidget*>(QStringLiteral("efCapacity")))
        capacity->installEventFilter(new CapacityKeysKeeper(capacity));
    nameControls(window);
}

void openStartFiles(TfrmMain& window, const QStringList& paths)
{
    SavedCDCommands* files = window.savedCDs();
    CDSetWidget* tabs = window.cdSet();
    if (!files || !tabs)
        return;
    const int count = std::min<int>(int(paths.size()), CDSetWidget::kCDCount);
    for (int i = 0; i < count; ++i) {
        // A file goes into the current CD, as a drop does.
        tabs->setCurrentIndex(i);
        files->openFile(paths[i]);
    }
    tabs->setCurrentIndex(0);
    if (paths.size() > CDSetWidget::kCDCount) {
        QStringList left;
        for (qsizetype i = CDSetWidget::kCDCount; i < paths.size(); ++i)
            left << QDir::toNativeSeparators(paths[i]);
        window.dialogs().error(&window, QStringLiteral("There are three designed CDs; these files were not opened:\n%1")
                                            .arg(left.join(QLatin1Char('\n'))));
    }
}

} // namespace lorvo
