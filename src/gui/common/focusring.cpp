/*
 * Draws a highlight-coloured frame over the control that has the focus, using one overlay that
 * moves from control to control. FocusRing lives as a child of the window, listens to the
 * application's focus changes and passes the new target, or null to hide, to the overlay. The
 * overlay makes itself a child of that target and filters its events to keep its own size and
 * stacking right.
 */
#include "gui/common/focusring.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>

namespace lorvo {

namespace {

constexpr int kRingWidth = 2;

// The ring lies over the edge of the focused control itself, where no parent
// can clip it away, and lets every mouse event through to the control.
class FocusRingOverlay : public QWidget {
public:
    FocusRingOverlay()
    {
        setObjectName(QStringLiteral("qt_lorvo_focusring"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void follow(QWidget* target)
    {
        if (m_target)
            m_target->removeEventFilter(this);
        m_target = target;
        if (!target) {
            hide();
            return;
        }
        setParent(target);
        target->installEventFilter(this);
        fit();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A child added later would lie above the ring, so fit() runs then too and raises it
        // again.
        if (watched == m_target && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
            fit();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
    }

private:
    void fit()
    {
        const QRect r = m_target->rect();
        setGeometry(r);
        // Only a border of kRingWidth stays visible: on a 100 by 20 control the hole is 96 by 16,
        // starting at 2,2.
        setMask(QRegion(r).subtracted(QRegion(r.adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth))));
        raise();
    }

    QPointer<QWidget> m_target;
};

class FocusRing : public QObject {
public:
    static constexpr const char* kName = "lorvoFocusRing";

    explicit FocusRing(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(kName));
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
        follow(QApplication::focusWidget());
    }

    ~FocusRing() override { delete m_ring; }

private:
    void follow(QWidget* now)
    {
        if (now && now->window() != m_window)
            return; // another window's focus: the ring stays where this window's focus comes back to
        QWidget* target = now && now != m_window ? now : nullptr;
        if (!m_ring && target)
            m_ring = new FocusRingOverlay;
        if (m_ring)
            m_ring->follow(target);
    }

    QWidget* m_window;
    // The overlay is a child of the focused control and is destroyed with it; this pointer then
    // turns null and follow() makes a new one.
    QPointer<FocusRingOverlay> m_ring;
};

} // namespace

void showFocusRing(QWidget* window)
{
    if (!window->findChild<QObject*>(QLatin1String(FocusRing::kName), Qt::FindDirectChildrenOnly))
        new FocusRing(window);
}

} // namespace lorvo
