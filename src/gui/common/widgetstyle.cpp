#include "gui/common/widgetstyle.h"

#include "models/titlecolumns.h"

#include <QBoxLayout>
#include <QChildEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTreeView>

namespace lorvo {

QFont windowFont()
{
    QFont f;
    // Where Tahoma is missing, a face of about its width, so that a size of
    // eight characters stays whole in the 58-pixel Size column.
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                   QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    f.setPointSize(8);
    return f;
}

namespace {

bool hasWindowFace(const QFont& f)
{
    const QFont face = windowFont();
    return f.families() == face.families() && f.pointSize() == face.pointSize();
}

// Sets the face on w and on every widget of the same window inside it, and
// keeps watching them for widgets added later.
class WindowFace : public QObject {
public:
    static constexpr const char* kName = "lorvoWindowFace";

    explicit WindowFace(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(kName));
        apply(window);
    }

    void apply(QWidget* root)
    {
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* w : std::as_const(widgets)) {
            // Menus and dialogs opened from the window are windows of their own.
            if (w->window() != m_window)
                continue;
            w->installEventFilter(this);
            if (hasWindowFace(w->font()) && (w == m_window || w->testAttribute(Qt::WA_SetFont)))
                continue;
            // A widget's own weight (a bold list, a bold field) stays; the
            // others take theirs from their parent.
            QFont f = windowFont();
            if (w->testAttribute(Qt::WA_SetFont) && w->font().bold())
                f.setBold(true);
            w->setFont(f);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A widget added under a watched one is complete once it is polished.
        if (event->type() == QEvent::ChildPolished) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                apply(static_cast<QWidget*>(child));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};

} // namespace

void useWindowFace(QWidget* window)
{
    if (!window->findChild<QObject*>(QLatin1String(WindowFace::kName), Qt::FindDirectChildrenOnly))
        new WindowFace(window);
}

void makeBold(QWidget* w)
{
    // From the window's font, not the widget's: a widget made before it has a
    // parent only knows the application's default.
    QFont f = windowFont();
    f.setBold(true);
    w->setFont(f);
}

void paintListBackground(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, kListBackground);
    w->setPalette(pal);
}

QGroupBox* captionedGroup(const QString& caption, const char* name)
{
    auto* gb = new QGroupBox(caption);
    gb->setObjectName(QLatin1String(name));
    // The style sheet resolves the box's font when it is set; without a font
    // of its own the box (and everything in it) would take the application's
    // default instead of the window's.
    gb->setFont(windowFont());
    // Only the caption is bold blue; the contents keep their own fonts and colours.
    gb->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; color: rgb(0, 0, 255); }"));
    return gb;
}

void setReportStyle(QTreeView* view)
{
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAllColumnsShowFocus(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSortingEnabled(false);
    makeBold(view);
    paintListBackground(view);
}

void setTitleColumns(QTreeView* view)
{
    QHeaderView* h = view->header();
    h->setStretchLastSection(false);
    h->setSectionsMovable(false);
    h->setSectionsClickable(true);
    h->setSectionResizeMode(TitleColumns::Title, QHeaderView::Stretch);
    h->setSectionResizeMode(TitleColumns::Size, QHeaderView::Interactive);
    h->setSectionResizeMode(TitleColumns::CDName, QHeaderView::Interactive);
    h->resizeSection(TitleColumns::Size, TitleColumns::kSizeWidth);
    h->resizeSection(TitleColumns::CDName, TitleColumns::kCDNameWidth);
    view->setColumnHidden(TitleColumns::Code, true);
}

void setHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
    if (widget->accessibleName().isEmpty())
        widget->setAccessibleName(hint);
}

void centreOnScreen(QWidget* window, QScreen* screen)
{
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

QLabel* addHintBar(QBoxLayout* layout)
{
    auto* bar = new QStatusBar;
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    auto* panel = new QLabel(bar);
    panel->setObjectName(QStringLiteral("StatusBarPanel0"));
    bar->addWidget(panel, 1);
    layout->addWidget(bar);
    return panel;
}

bool showStatusTip(QEvent* event, QLabel* hintPanel)
{
    if (event->type() != QEvent::StatusTip)
        return false;
    hintPanel->setText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
}

} // namespace lorvo
