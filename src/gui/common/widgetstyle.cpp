#include "gui/common/widgetstyle.h"

#include "models/titlecolumns.h"

#include <QBoxLayout>
#include <QChildEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <cmath>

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

double contrastRatio(const QColor& a, const QColor& b)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    auto luminance = [&](const QColor& c) {
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

SelectionColours listSelection(const QPalette& palette)
{
    // Many themes select with a mid blue on which white text reads at less
    // than 4.5:1, and high-contrast ones with a pale fill that vanishes on
    // the light background.
    const QColor fill = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
    if (contrastRatio(text, fill) >= 4.5 && contrastRatio(fill, kListBackground) >= 3.0)
        return {fill, text};
    return {kListSelectionFill, QColor(Qt::white)};
}

QColor captionColour(const QColor& window)
{
    // Mixed with white in steps of 1/20 until it reads, so a dark window keeps
    // as deep a blue as it can.
    for (int step = 0; step <= 20; ++step) {
        const auto mix = [step](int c) { return c + (255 - c) * step / 20; };
        const QColor tint(mix(kCaptionColour.red()), mix(kCaptionColour.green()), mix(kCaptionColour.blue()));
        if (contrastRatio(tint, window) >= 3.0)
            return tint;
    }
    return kCaptionColour;
}

void paintListBackground(QWidget* w)
{
    // The text and selection go with the fixed background: a dark theme's
    // near-white text would not read on it.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, kListBackground);
    pal.setColor(QPalette::AlternateBase, kListBackground);
    pal.setColor(QPalette::Text, kListText);
    const SelectionColours selection = listSelection(pal);
    pal.setColor(QPalette::Highlight, selection.fill);
    pal.setColor(QPalette::HighlightedText, selection.text);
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
    const QColor colour = captionColour(QGuiApplication::palette().color(QPalette::Window));
    gb->setStyleSheet(
        QStringLiteral("QGroupBox { font-weight: bold; color: %1; }")
            .arg(QStringLiteral("rgb(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue())));
    return gb;
}

void setReportStyle(QAbstractItemView* view)
{
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        tree->setRootIsDecorated(false);
        tree->setItemsExpandable(false);
        tree->setUniformRowHeights(true);
        tree->setAllColumnsShowFocus(true);
        tree->setSortingEnabled(false);
    }
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    makeBold(view);
    paintListBackground(view);
}

QHeaderView* columnHeader(const QAbstractItemView* view)
{
    if (const auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->header();
    if (const auto* table = qobject_cast<const QTableView*>(view))
        return table->horizontalHeader();
    return nullptr;
}

void setTitleColumns(QAbstractItemView* view)
{
    QHeaderView* h = columnHeader(view);
    Q_ASSERT(h);
    h->setStretchLastSection(false);
    h->setSectionsMovable(false);
    h->setSectionsClickable(true);
    h->setSectionResizeMode(TitleColumns::Title, QHeaderView::Stretch);
    h->setSectionResizeMode(TitleColumns::Size, QHeaderView::Interactive);
    h->setSectionResizeMode(TitleColumns::CDName, QHeaderView::Interactive);
    h->resizeSection(TitleColumns::Size, TitleColumns::kSizeWidth);
    h->resizeSection(TitleColumns::CDName, TitleColumns::kCDNameWidth);
    h->setSectionHidden(TitleColumns::Code, true);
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

QPoint cascadedPosition(const QRect& previousFrame, const QSize& frameSize, const QRect& available)
{
    // About a title bar's height, so the previous window's title stays readable.
    constexpr int kStep = 24;
    const QRect next(previousFrame.topLeft() + QPoint(kStep, kStep), frameSize);
    if (available.contains(next))
        return next.topLeft();
    return available.topLeft();
}

void cascadeFrom(QWidget* window, const QWidget* previous, QScreen* screen)
{
    if (!screen)
        return;
    window->move(
        cascadedPosition(previous->frameGeometry(), window->frameGeometry().size(), screen->availableGeometry()));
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
